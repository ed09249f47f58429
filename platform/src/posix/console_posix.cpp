// Linux side of console.h: the standard streams on descriptors 0 to 2, with POSIX calls only.
#include "platform/console.h"

#include "fd_stream.h"

#include <unistd.h>

namespace platform {

namespace {
class StandardSink final : public ByteSink {
public:
  explicit StandardSink(int fd) : fd_(fd) {}
  bool write(const char* data, std::size_t size) override { return posix::write_fd(fd_, data, size); }
  // The descriptor stays open for the exit; a full device shows at the write.
  bool close() override { return true; }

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
