// Linux side of process_start.h: the signal dispositions a run needs, with POSIX calls only.
#include "../process_start.h"

#include <csignal>

namespace platform {

void prepare_process() {
  // A file that reaches the size limit would otherwise end the run by signal,
  // without a word and with the output cut; ignored, the write fails and the
  // program reports it like any other write that fails.
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
