// Linux side of console.h: the standard streams on descriptors 0 to 2, with POSIX calls only.
#include "../console.h"

#include "fd_stream.h"
#include "write_behind.h"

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
  // Written behind the run: pages and blocks go out while the next are made.
  static posix::WriteBehindSink sink(STDOUT_FILENO);
  return sink;
}

ByteSink& standard_error() {
  static StandardSink sink(STDERR_FILENO);
  return sink;
}

} // namespace platform
