// Linux backend's write behind the caller: one block at a time written to a descriptor by a thread of its own.
#include "write_behind.h"

#include "fd_stream.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform::posix {

WriteBehindSink::~WriteBehindSink() {
  if (thread_state_ != Thread::kRunning) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  ::pthread_join(thread_, nullptr);
}

bool WriteBehindSink::write(const char* data, std::size_t size) {
  // Behind a block still being written, never beside it.
  bool earlier = finish_write();
  return write_fd(fd_, data, size) && earlier;
}

bool WriteBehindSink::start_write(const char* data, std::size_t size) {
  if (thread_state_ == Thread::kNotTried) {
    thread_state_ = start_thread() ? Thread::kRunning : Thread::kUnavailable;
  }
  if (thread_state_ != Thread::kRunning) {
    return write_fd(fd_, data, size);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = data;
    size_ = size;
    busy_ = true;
  }
  changed_.notify_all();
  return true;
}

bool WriteBehindSink::finish_write() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  return written_;
}

bool WriteBehindSink::close() {
  bool earlier = finish_write();
  // Some file systems (NFS, FUSE) report at the close that written data were
  // lost. A descriptor that was never open lost nothing at the close: every
  // write to it has failed already.
  return (::close(fd_) == 0 || errno == EBADF) && earlier;
}

void* WriteBehindSink::thread_main(void* self) {
  static_cast<WriteBehindSink*>(self)->write_blocks();
  return nullptr;
}

void WriteBehindSink::write_blocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) {
      return;
    }
    const char* data = data_;
    std::size_t size = size_;
    lock.unlock();
    bool written = write_fd(fd_, data, size);
    lock.lock();
    written_ = written;
    busy_ = false;
    changed_.notify_all();
  }
}

bool WriteBehindSink::start_thread() {
  // The thread takes no signal: the ones that end a run are handled, and
  // held while the cleanup runs, on the thread that runs the program, as
  // before there was a second one.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  // It only ever calls write: a small stack keeps it within tight limits on
  // address space, and a thread that cannot start leaves the writes to the
  // caller rather than ending the run.
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, std::size_t{128} * 1024);
  int made = ::pthread_create(&thread_, &attributes, thread_main, this);
  ::pthread_attr_destroy(&attributes);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return made == 0;
}

} // namespace platform::posix
