// Windows backend's directory names: the DOS form of a directory, with Win32 calls only.
#pragma once

#include <optional>
#include <string>

namespace platform::win32 {

// The absolute DOS form of an existing directory, as the old system reported
// a current directory: drive letter (upper case) and colon, backslashes, the
// names in the case the file system holds them, a trailing backslash only at
// the root. A path without a drive, or with a drive and no leading backslash,
// starts from that drive's current directory, which Windows keeps in the
// environment entry =X: (the root when there is none); "." and ".." are
// followed and "/" counts as a separator. Nothing is made current on the way.
// When there is no such directory the system's last error says why.
std::optional<std::string> directory_form(const std::wstring& path);

// The current directory of the current drive, in the same form.
std::optional<std::string> current_directory_form();

} // namespace platform::win32
