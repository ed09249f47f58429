#include "directory_form.h"

#include "unicode.h"

#include <windows.h>

namespace platform::win32 {

namespace {

// Calls `fill(size, buffer)`, which gives the length it wrote or the size it
// needs, until the text fits.
template <typename Fill> std::optional<std::wstring> grown(Fill fill) {
  std::wstring text(MAX_PATH, L'\0');
  while (true) {
    DWORD length = fill(static_cast<DWORD>(text.size()), text.data());
    if (length == 0) {
      return std::nullopt;
    }
    if (length < text.size()) {
      text.resize(length);
      return text;
    }
    text.resize(length);
  }
}

std::optional<std::string> dos_form(const std::wstring& full) {
  DWORD attributes = ::GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return std::nullopt;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  // The names as the file system holds them, and short names made long.
  std::optional<std::wstring> held =
      grown([&](DWORD size, wchar_t* buffer) { return ::GetLongPathNameW(full.c_str(), buffer, size); });
  std::wstring text = held ? *held : full;
  if (text.size() >= 2 && text[1] == L':' && text[0] >= L'a' && text[0] <= L'z') {
    text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
  }
  // "C:\" keeps its backslash; "C:\DATA\" and "\\server\share\" lose theirs.
  bool root = text.size() == 3 && text[1] == L':';
  while (!root && text.size() > 1 && (text.back() == L'\\' || text.back() == L'/')) {
    text.pop_back();
    root = text.size() == 3 && text[1] == L':';
  }
  return narrow(text);
}

} // namespace

std::optional<std::string> directory_form(const std::wstring& path) {
  std::optional<std::wstring> full =
      grown([&](DWORD size, wchar_t* buffer) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
  if (!full) {
    return std::nullopt;
  }
  return dos_form(*full);
}

std::optional<std::string> current_directory_form() {
  std::optional<std::wstring> here =
      grown([](DWORD size, wchar_t* buffer) { return ::GetCurrentDirectoryW(size, buffer); });
  if (!here) {
    return std::nullopt;
  }
  return dos_form(*here);
}

} // namespace platform::win32
