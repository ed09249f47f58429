// Windows side of environment.h: the environment lookup in UTF-16, with Win32 calls only.
#include "platform/environment.h"

#include "unicode.h"

#include <windows.h>

namespace platform {

// The environment in UTF-16, so a value such as a file name keeps every
// character whatever the ANSI code page.
std::optional<std::string> environment_value(const char* name) {
  std::wstring wide_name = win32::widen(name);
  std::wstring value(64, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return std::nullopt;
      }
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return win32::narrow(value);
    }
    value.resize(length); // the size asked for includes the terminator
  }
}

} // namespace platform
