// Linux backend's background call: one call at a time on a thread of its own, POSIX calls only.
#include "background_call.h"

#include <atomic>
#include <csignal>
#include <ctime>

namespace platform::posix {

namespace {

// Calls under way on any thread: lock-free, so that a signal handler may
// look at it.
std::atomic<int> under_way{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void settle_background_calls(int milliseconds) noexcept {
  struct timespec tick {
    0, 1000 * 1000
  };
  for (int waited = 0; under_way.load() > 0 && waited < milliseconds; ++waited) {
    ::nanosleep(&tick, nullptr);
  }
}

BackgroundCall::~BackgroundCall() {
  if (thread_state_ != Thread::kRunning) {
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A call still under way ends first: it may write into memory whose
    // owner is about to free it.
    changed_.wait(lock, [this] { return job_ == nullptr; });
    stopping_ = true;
  }
  changed_.notify_all();
  ::pthread_join(thread_, nullptr);
}

void BackgroundCall::start(Job job, void* context) {
  if (thread_state_ == Thread::kNotTried) {
    thread_state_ = start_thread() ? Thread::kRunning : Thread::kUnavailable;
  }
  if (thread_state_ != Thread::kRunning) {
    result_ = job(context);
    return;
  }
  under_way.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = job;
    context_ = context;
  }
  changed_.notify_all();
}

std::ptrdiff_t BackgroundCall::finish() {
  if (thread_state_ != Thread::kRunning) {
    return result_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return job_ == nullptr; });
  return result_;
}

void* BackgroundCall::thread_main(void* self) {
  static_cast<BackgroundCall*>(self)->serve();
  return nullptr;
}

void BackgroundCall::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return job_ != nullptr || stopping_; });
    if (job_ == nullptr) {
      return;
    }
    Job job = job_;
    void* context = context_;
    lock.unlock();
    std::ptrdiff_t result = job(context);
    // Before the lock, which the thread that a signal interrupts may hold.
    under_way.fetch_sub(1);
    lock.lock();
    result_ = result;
    job_ = nullptr;
    changed_.notify_all();
  }
}

bool BackgroundCall::start_thread() {
  // The thread takes no signal: the ones that end a run are handled, and
  // held while the cleanup runs, on the thread that runs the program, as
  // before there was a second one.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  // It only ever writes: a small stack keeps it within tight limits
  // on address space, and a thread that cannot start leaves the calls to the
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
