#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program name. An empty argument is dropped, as an
// empty quoted stretch gives no argument on the command line of the old system.
std::vector<std::string> argument_vector(int argc, const char* const* argv);

// This process's arguments after the program name, in UTF-8. Where the system
// hands a program one command line, it is split here by the old system's rule
// rather than by the C runtime's; elsewhere argv is taken as it is.
std::vector<std::string> process_arguments(int argc, const char* const* argv);

} // namespace platform
