// Windows backend's text conversion: UTF-8 to UTF-16 and back, and the system's error texts.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// Text is UTF-8 inside the programs and UTF-16 at the system's calls, so no
// name is lost to a code page. Bytes that are not UTF-8, and halves of a
// surrogate pair alone, become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The system's words for an error code, without the line end it ends them with.
std::string error_text(unsigned long code);

} // namespace platform::win32
