#pragma once

#include <optional>
#include <string>

namespace platform::posix {

// The absolute path of the directory open as `fd` (an O_PATH descriptor
// will do), read from the descriptor and never from a current directory:
// /proc's link for the descriptor where it names the same directory, else
// the names found walking up through "..", however long the path they
// make. None when the directory has no name any more.
std::optional<std::string> directory_name(int fd);

// The walk up alone, for systems without /proc.
std::optional<std::string> directory_name_walking_up(int fd);

} // namespace platform::posix
