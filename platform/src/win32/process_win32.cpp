// Windows side of process_start.h: the console events that end a run.
#include "../process_start.h"

#include "platform/cleanup.h"

#include <windows.h>

namespace platform {

namespace {

// The thread that runs the program; a console event is handled on a thread
// of its own.
HANDLE program_thread = nullptr;

// Ctrl-C, Ctrl-Break and the console's closing end the run as the system
// would end it, with STATUS_CONTROL_C_EXIT, once the output is discarded.
// The program is held still first, so that it neither writes after the
// discard nor ends the run as though it had completed; the discard needs no
// memory, so it cannot wait on anything the held thread may hold.
BOOL WINAPI end_by_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (program_thread != nullptr && ::SuspendThread(program_thread) != static_cast<DWORD>(-1)) {
    // The suspension is only certain once the thread's state can be read.
    CONTEXT state{};
    state.ContextFlags = CONTEXT_CONTROL;
    ::GetThreadContext(program_thread, &state);
  }
  run_cleanup();
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

} // namespace

// No signal ends a run on Windows; a console event is handled on a thread
// of its own, which holds the program still before it discards.
EndingSignalsHeld::EndingSignalsHeld() noexcept : before_{} {}
EndingSignalsHeld::~EndingSignalsHeld() { static_cast<void>(before_); }

// A write past a limit fails on Windows as any write that fails does, and no
// signal ends a run; the console's events do.
void prepare_process() {
  HANDLE self = ::GetCurrentProcess();
  if (::DuplicateHandle(self, ::GetCurrentThread(), self, &program_thread, THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT,
                        FALSE, 0) == 0) {
    program_thread = nullptr;
  }
  ::SetConsoleCtrlHandler(end_by_console_event, TRUE);
}

} // namespace platform
