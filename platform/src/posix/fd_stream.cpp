// Linux backend's descriptor input and output: reads and writes of a descriptor, POSIX calls only.
#include "fd_stream.h"

#include <cerrno>
#include <unistd.h>

namespace platform::posix {

std::ptrdiff_t read_fd(int fd, char* buffer, std::size_t size) {
  while (true) {
    std::ptrdiff_t count = ::read(fd, buffer, size);
    if (count >= 0 || errno != EINTR) {
      return count;
    }
  }
}

bool write_fd(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    std::ptrdiff_t count = ::write(fd, data, size);
    if (count <= 0) {
      // A write that takes nothing would be tried again for ever.
      if (count < 0 && errno == EINTR) {
        continue;
      }
      return false;
    }
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

} // namespace platform::posix
