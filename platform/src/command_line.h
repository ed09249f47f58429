#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command line as one text, program name first, where the system hands
// a program that and not a ready argument vector: the text after the name.
// A name that begins with a double quote runs to the next one; any other
// ends at the first space or tab.
std::string_view after_program_name(std::string_view command_line);

// The arguments of a command line as the old system split them. Outside
// double quotes, runs of space, tab or CR separate arguments. A double quote
// opens or closes a quoted stretch, in which separators are text, and ends
// the argument in progress, so an empty stretch gives no argument. A
// backslash right before a double quote makes that quote plain text and is
// itself dropped; every other backslash stays.
std::vector<std::string> split_command_line(std::string_view arguments);

} // namespace platform
