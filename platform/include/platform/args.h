#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program name. An empty argument is dropped, as an
// empty quoted stretch gives no argument on the command line of the old system.
std::vector<std::string> argument_vector(int argc, const char* const* argv);

} // namespace platform
