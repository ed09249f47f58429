// Linux side of console.h: the standard streams on descriptors 0 to 2, with POSIX calls only.
#include "../console.h"

#include "background_call.h"
#include "fd_stream.h"

#include <cerrno>
#include <fcntl.h>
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

// Standard output, its blocks written behind the run: pages and blocks go
// out while the next are made.
class StandardOutput final : public ByteSink {
public:
  bool write(const char* data, std::size_t size) override {
    // Behind a block still being written, never beside it.
    bool earlier = finish_write();
    return posix::write_fd(STDOUT_FILENO, data, size) && earlier;
  }
  bool writes_behind() const override { return true; }
  bool start_write(const char* data, std::size_t size) override {
    data_ = data;
    size_ = size;
    call_.start(write_block, this);
    return true;
  }
  bool finish_write() override { return call_.finish() == 0; }
  bool close() override {
    bool earlier = finish_write();
    return (::close(STDOUT_FILENO) == 0 || errno == EBADF) && earlier;
  }

private:
  static std::ptrdiff_t write_block(void* self) {
    auto* out = static_cast<StandardOutput*>(self);
    if (!posix::write_fd(STDOUT_FILENO, out->data_, out->size_)) {
      return -1;
    }
    out->send_on();
    return 0;
  }

  // A file's written blocks are sent on toward the disk as they go: a file
  // the shell has cut to nothing is otherwise sent whole at the close, and
  // the run waits for that at its end. Only a start is asked for, never a
  // wait; what is not a file (a pipe, a terminal) refuses it once and is not
  // asked again. Whether the data reached the disk is still the close's to
  // tell.
  void send_on() {
    if (sends_on_) {
      sends_on_ = sync_file_range(STDOUT_FILENO, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
    }
  }

  posix::BackgroundCall call_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool sends_on_ = true;
};
} // namespace

ByteSink& standard_output() {
  static StandardOutput sink;
  return sink;
}

ByteSink& standard_error() {
  static StandardSink sink(STDERR_FILENO);
  return sink;
}

} // namespace platform
