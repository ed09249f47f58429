// Windows backend's handle input and output: reads, writes and ownership of a handle.
#pragma once

#include <cstddef>

#include <windows.h>

namespace platform::win32 {

// Reads a handle; the end of a pipe whose writer has gone is the end of the data.
std::ptrdiff_t read_handle(HANDLE handle, char* buffer, std::size_t size);
// Writes all bytes to a handle, retrying short writes.
bool write_handle(HANDLE handle, const char* data, std::size_t size);

// Closes a handle when it goes out of scope.
class OwnedHandle {
public:
  explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = other.release();
    }
    return *this;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  // Gives the handle up without closing it.
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes the handle now; false when the system reports the close failed.
  bool reset() {
    bool closed = true;
    if (valid()) {
      closed = ::CloseHandle(handle_) != 0;
    }
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

private:
  HANDLE handle_;
};

} // namespace platform::win32
