// Linux backend's write behind the caller: one block at a time written to a descriptor by a thread of its own.
#pragma once

#include "platform/byte_stream.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <pthread.h>

namespace platform::posix {

// A sink on a descriptor whose blocks, handed over by start_write, a second
// thread writes while the caller makes the next one. The kernel's copy of a
// large block into a file or a pipe then costs the caller nothing but the
// wait for the block before, when it is the slower. The thread is started by
// the first block handed over; where it cannot be, every block is written at
// once, as write does.
class WriteBehindSink final : public ByteSink {
public:
  explicit WriteBehindSink(int fd) : fd_(fd) {}
  ~WriteBehindSink() override;
  WriteBehindSink(const WriteBehindSink&) = delete;
  WriteBehindSink& operator=(const WriteBehindSink&) = delete;

  bool write(const char* data, std::size_t size) override;
  bool writes_behind() const override { return true; }
  bool start_write(const char* data, std::size_t size) override;
  bool finish_write() override;
  bool close() override;

private:
  static void* thread_main(void* self);
  void write_blocks();
  bool start_thread();

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr; // the block handed over and not yet written
  std::size_t size_ = 0;
  bool busy_ = false;   // a block is handed over; cleared once it is written
  bool written_ = true; // how the last block went
  bool stopping_ = false;
  enum class Thread { kNotTried, kRunning, kUnavailable } thread_state_ = Thread::kNotTried;
  pthread_t thread_{};
};

} // namespace platform::posix
