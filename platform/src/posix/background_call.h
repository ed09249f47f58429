// Linux backend's background call: one call at a time on a thread of its own, POSIX calls only.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <pthread.h>

namespace platform::posix {

// One call at a time on a second thread, so that the system's copy of a
// large block to or from a file costs the caller only the wait for the block
// before, when that one is the slower. The thread is started by the first
// call and ended with the object; where it cannot be started, every call runs
// on the caller's thread, at once.
// Waits, from a signal handler too, until no background call is writing or
// reading any more, or `milliseconds` have gone by.
void settle_background_calls(int milliseconds) noexcept;

class BackgroundCall {
public:
  using Job = std::ptrdiff_t (*)(void* context);

  BackgroundCall() = default;
  ~BackgroundCall();
  BackgroundCall(const BackgroundCall&) = delete;
  BackgroundCall& operator=(const BackgroundCall&) = delete;

  // Starts job(context); the caller waits for the call before it starts
  // another.
  void start(Job job, void* context);
  // Waits for the call started last and gives its result; no wait when none
  // is under way.
  std::ptrdiff_t finish();

private:
  static void* thread_main(void* self);
  void serve();
  bool start_thread();

  std::mutex mutex_;
  std::condition_variable changed_;
  Job job_ = nullptr; // the call under way, cleared once it has returned
  void* context_ = nullptr;
  std::ptrdiff_t result_ = 0;
  bool stopping_ = false;
  enum class Thread { kNotTried, kRunning, kUnavailable } thread_state_ = Thread::kNotTried;
  pthread_t thread_{};
};

} // namespace platform::posix
