// Windows side of console.h: the standard streams as binary handles, with Win32 calls only.
#include "../console.h"

#include "handle_stream.h"

namespace platform {

namespace {
// The standard handles are written as they are: the text streams above do
// the LF to CR LF conversion, so the C runtime's text mode, which would add a
// second CR, is never involved.
class StandardSink final : public ByteSink {
public:
  explicit StandardSink(DWORD which) : which_(which) {}
  bool write(const char* data, std::size_t size) override {
    HANDLE handle = ::GetStdHandle(which_);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && win32::write_handle(handle, data, size);
  }
  // A file system may report at the close that written data were lost. A
  // handle that was never there lost nothing at the close: every write to it
  // has failed already.
  bool close() override {
    HANDLE handle = ::GetStdHandle(which_);
    return handle == INVALID_HANDLE_VALUE || handle == nullptr || ::CloseHandle(handle) != 0;
  }

private:
  DWORD which_;
};
} // namespace

ByteSink& standard_output() {
  static StandardSink sink(STD_OUTPUT_HANDLE);
  return sink;
}

ByteSink& standard_error() {
  static StandardSink sink(STD_ERROR_HANDLE);
  return sink;
}

} // namespace platform
