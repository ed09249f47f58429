// Windows backend's directory names: the DOS form of a directory, with Win32 calls only.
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

// The path with each name after the root as the file system holds it, looked
// up one by one; a name that cannot be looked up stays as it was given.
std::wstring held_case(const std::wstring& full) {
  std::size_t root = 0;
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') {
    root = 3;
  } else if (full.starts_with(L"\\\\")) {
    // \\server\share\ is the root of a network path.
    std::size_t share = full.find(L'\\', 2);
    std::size_t end = share == std::wstring::npos ? std::wstring::npos : full.find(L'\\', share + 1);
    root = end == std::wstring::npos ? full.size() : end + 1;
  }
  std::wstring result = full.substr(0, root);
  std::size_t start = root;
  while (start < full.size()) {
    std::size_t end = full.find(L'\\', start);
    std::wstring name = full.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!name.empty()) {
      WIN32_FIND_DATAW found{};
      HANDLE search = ::FindFirstFileW((result + name).c_str(), &found);
      if (search != INVALID_HANDLE_VALUE) {
        ::FindClose(search);
        name = found.cFileName;
      }
      result += name;
      result += L'\\';
    }
    start = end == std::wstring::npos ? full.size() : end + 1;
  }
  return result;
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
  // Short names made long first, then every name in the file system's case.
  std::optional<std::wstring> long_form =
      grown([&](DWORD size, wchar_t* buffer) { return ::GetLongPathNameW(full.c_str(), buffer, size); });
  std::wstring text = held_case(long_form ? *long_form : full);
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
