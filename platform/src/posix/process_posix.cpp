// Linux side of process_start.h: the signal dispositions a run needs, with POSIX calls only.
#include "../process_start.h"

#include "platform/cleanup.h"

#include "background_call.h"
#include "ending_signals.h"

#include <csignal>
#include <sys/resource.h>

namespace platform {

namespace {

constexpr int kSettleMilliseconds = 500;

// Ends the run as the signal asked, once the output is discarded, so that
// the exit status still tells the caller which signal it was. Only
// async-signal-safe calls: the discard was prepared when the output opened.
extern "C" void end_by_signal(int number) {
  // A block of standard output that the second thread is writing reaches
  // its file whole, as it did when the run wrote it itself; a write that
  // cannot end (a pipe nobody reads) does not hold the ending up for long.
  posix::settle_background_calls(kSettleMilliseconds);
  run_cleanup();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigemptyset(&plain.sa_mask);
  ::sigaction(number, &plain, nullptr);
  ::raise(number); // held until the signal is let through below, which ends the process
  sigset_t just;
  ::sigemptyset(&just);
  ::sigaddset(&just, number);
  ::sigprocmask(SIG_UNBLOCK, &just, nullptr);
}

} // namespace

void prepare_process() {
  // A walk holds one descriptor for each level it is in, so the soft limit
  // is raised as far as the hard one lets it: only trees deeper than that
  // make it close a level and find it again.
  struct rlimit descriptors {};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur < descriptors.rlim_max) {
    descriptors.rlim_cur = descriptors.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
  }

  // A file that reaches the size limit, or a pipe whose reader has gone,
  // would otherwise end the run by signal, without a word and before the
  // output is cleaned up; ignored, the write fails with EFBIG or EPIPE and
  // the program reports it like any other write that fails.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);

  // Each of the signals that would end a run is held while another one is
  // handled, so that the output is discarded once and completely. A signal
  // that the run was started with ignored stays ignored.
  struct sigaction ending {};
  ending.sa_handler = end_by_signal;
  ending.sa_mask = posix::ending_signals();
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction before {};
    if (::sigismember(&ending.sa_mask, number) == 1 && ::sigaction(number, nullptr, &before) == 0 &&
        before.sa_handler != SIG_IGN) {
      ::sigaction(number, &ending, nullptr);
    }
  }
}

} // namespace platform
