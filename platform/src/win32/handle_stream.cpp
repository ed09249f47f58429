// Windows backend's handle input and output: reads, writes and ownership of a handle.
#include "handle_stream.h"

#include <algorithm>

namespace platform::win32 {

namespace {
// One call moves at most this much, so a size always fits the call's DWORD.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;
} // namespace

std::ptrdiff_t read_handle(HANDLE handle, char* buffer, std::size_t size) {
  DWORD count = 0;
  if (::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, kLargestCall)), &count, nullptr) == 0) {
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(count);
}

bool write_handle(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD count = 0;
    if (::WriteFile(handle, data, static_cast<DWORD>(std::min(size, kLargestCall)), &count, nullptr) == 0 ||
        count == 0) {
      // A write that takes nothing would be tried again for ever.
      return false;
    }
    data += count;
    size -= count;
  }
  return true;
}

} // namespace platform::win32
