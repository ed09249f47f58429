// Windows side of args.h: the arguments split from GetCommandLineW by the old system's rule.
#include "../args.h"
#include "../command_line.h"

#include "unicode.h"

#include <windows.h>

namespace platform {

// The C runtime splits the command line by a rule of its own and in the
// ANSI code page; the line itself, in UTF-16, loses nothing.
std::vector<std::string> process_arguments(int /*argc*/, const char* const* /*argv*/) {
  std::string line = win32::narrow(::GetCommandLineW());
  return split_command_line(after_program_name(line));
}

} // namespace platform
