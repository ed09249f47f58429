// Linux side of args.h: the argument vector as the shell split it, with no system call.
#include "../args.h"

namespace platform {

// The shell has split the command line already; only empty words go.
std::vector<std::string> process_arguments(int argc, const char* const* argv) { return argument_vector(argc, argv); }

} // namespace platform
