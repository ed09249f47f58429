// Linux: the set of signals that end a run, and the scope that holds them.
#include "ending_signals.h"

#include "platform/cleanup.h"

#include <cstring>

namespace platform {

namespace posix {

const sigset_t& ending_signals() noexcept {
  // Built at the first call; later calls return the same set.
  static const sigset_t set = [] {
    sigset_t made;
    ::sigemptyset(&made);
    for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
                       SIGPWR, SIGSTKFLT}) {
      ::sigaddset(&made, number);
    }
    // Both bounds belong to the range, and the C library may give them only at run time.
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
      ::sigaddset(&made, number);
    }
    return made;
  }();
  return set;
}

} // namespace posix

static_assert(sizeof(sigset_t) <= EndingSignalsHeld::kRoom, "the mask before fits its room");

EndingSignalsHeld::EndingSignalsHeld() noexcept {
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &posix::ending_signals(), &before);
  std::memcpy(before_, &before, sizeof before);
}

// Puts back the mask found at construction instead of unblocking the set, so an inner scope leaves
// the signals held for the outer one. A signal that arrived meanwhile is delivered once unblocked.
EndingSignalsHeld::~EndingSignalsHeld() {
  sigset_t before;
  std::memcpy(&before, before_, sizeof before);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace platform
