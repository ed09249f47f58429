// MS-DOS: reads and writes over handles, and what IOCTL tells of a handle.
#include "handle_io.h"

#include "runtime/dos_call.h"
#include "runtime/runtime.h"

#include <algorithm>

namespace platform::dos {

namespace {
// One call moves at most this much; the count register holds 16 bits.
constexpr std::size_t kChunk = 0x8000;
} // namespace

// One call only, so a count below `size` need not mean the end: asked for 40000 bytes, it requests
// 32768, and the caller reads on until 0.
std::ptrdiff_t read_handle(std::uint16_t handle, char* buffer, std::size_t size) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(std::min(size, kChunk));
  r.dx = offset_of(buffer);
  if (!call(r)) {
    return -1;
  }
  return r.ax;
}

// With `size` 0 no call is made, which matters because a 40h write of no bytes cuts the file at
// its position.
bool write_fully(std::uint16_t handle, const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t wanted = std::min(size, kChunk);
    if (write_handle(handle, data, wanted) != static_cast<long>(wanted)) {
      return false;
    }
    data += wanted;
    size -= wanted;
  }
  return true;
}

bool close_handle(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return call(r);
}

bool truncate_handle(std::uint16_t handle) {
  Registers r;
  r.ax = 0x4200;
  r.bx = handle;
  if (!call(r)) {
    return false;
  }
  // The seek answers with the new position in registers, so they start afresh; the count in CX
  // must be 0 for the write to cut.
  r = Registers{};
  r.ax = 0x4000;
  r.bx = handle;
  return call(r);
}

namespace {
constexpr std::uint16_t kIsDevice = 0x80;
constexpr std::uint16_t kIsNullDevice = 0x04;

bool device_information_has(std::uint16_t handle, std::uint16_t bits) {
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  // Bit 7 is tested every time, since for a file the low bits hold the drive number: 4, drive E,
  // would otherwise pass for the NUL bit.
  return call(r) && (r.dx & kIsDevice) != 0 && (r.dx & bits) == bits;
}
} // namespace

bool is_device(std::uint16_t handle) { return device_information_has(handle, kIsDevice); }

bool is_null_device(std::uint16_t handle) { return device_information_has(handle, kIsNullDevice); }

std::optional<FileStamp> file_stamp(std::uint16_t handle) {
  Registers r;
  r.ax = 0x5700;
  r.bx = handle;
  if (!call(r)) {
    return std::nullopt;
  }
  // DOS returns the date in DX and the time in CX.
  return FileStamp{r.dx, r.cx};
}

} // namespace platform::dos
