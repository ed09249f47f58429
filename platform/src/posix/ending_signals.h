#pragma once

#include <csignal>

namespace platform::posix {

// The signals whose default action ends the process and which a run takes
// over to discard its output first: HUP, INT, QUIT, TERM, ALRM, USR1, USR2,
// XCPU, VTALRM, PROF, IO, PWR, STKFLT and every real-time signal. SIGPIPE and
// SIGXFSZ are ignored instead, so that a write fails; the faults (SEGV, BUS,
// ILL, FPE, ABRT, TRAP, SYS), KILL and STOP are left as they are.
const sigset_t& ending_signals() noexcept;

} // namespace platform::posix
