// Windows backend's text conversion: UTF-8 to UTF-16 and back, and the system's error texts.
#include "unicode.h"

#include <windows.h>

namespace platform::win32 {

std::wstring widen(std::string_view utf8) {
  // The conversion call reports an input size of zero as an error, so empty text returns before
  // it.
  if (utf8.empty()) {
    return {};
  }
  int size = static_cast<int>(utf8.size());
  // A call without a buffer only measures. The size is passed explicitly, so the length counts no
  // terminator: the two UTF-8 bytes of "é" give 1, exactly what the second call fills.
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, result.data(), length);
  return result;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) {
    return {};
  }
  int size = static_cast<int>(utf16.size());
  int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, result.data(), length, nullptr, nullptr);
  return result;
}

std::string error_text(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code the system has no words for still gives a message, such as "error 99999".
  if (length == 0 || text == nullptr) {
    return "error " + std::to_string(code);
  }
  // The system allocated this buffer, so its words are copied out before LocalFree gives it back.
  std::wstring words(text, length);
  ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) {
    words.pop_back();
  }
  return narrow(words);
}

} // namespace platform::win32
