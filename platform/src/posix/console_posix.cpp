// Linux side of console.h: the standard streams on descriptors 0 to 2, with POSIX calls only.
#include "../console.h"

#include "fd_stream.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {
class StandardSink final : public ByteSink {
public:
  explicit StandardSink(int fd) : fd_(fd) {}
  bool write(const char* data, std::size_t size) override { return posix::write_fd(fd_, data, size); }
  // Some file systems (NFS, FUSE) report at the close that written data were
  // lost. A descriptor that was never open lost nothing at the close: every
  // write to it has failed already.
  bool close() override { return ::close(fd_) == 0 || errno == EBADF; }

private:
  int fd_;
};
} // namespace

ByteSink& standard_output() {
  static StandardSink sink(STDOUT_FILENO);
  return sink;
}

ByteSink& standard_error() {
  static StandardSink sink(STDERR_FILENO);
  return sink;
}

} // namespace platform
