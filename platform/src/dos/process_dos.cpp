// MS-DOS side of process_start.h: the critical-error and Ctrl-C handlers, and the no-op signal scope.
#include "../process_start.h"

#include "platform/cleanup.h"

#include "kept_directories.h"

// Two handlers that the system calls on a stack of the program's. INT 24h
// comes on a critical error, such as a drive not ready or a write-protected
// disk. It answers "fail": the call that met the error fails with its code,
// and the program reports it with its own line instead of the system asking
// the user "Abort, Retry, Fail?". INT 23h comes on Ctrl-C or Ctrl-Break. It
// discards the run's output through the cleanup service and puts back every
// drive's directory that the run changed. Then it returns far with carry
// set, and the system ends the program. Both are 16-bit code of their own,
// entered with the program's registers; they set DS and ES again before
// they call compiled code.
asm(R"(
  .pushsection .text.platform_dos_handlers, "ax", @progbits
  .code16
  .globl platform_dos_critical_error_entry
platform_dos_critical_error_entry:
  movb $3, %al
  iret
  .globl platform_dos_break_entry
platform_dos_break_entry:
  pushal
  pushw %ds
  pushw %es
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  cld
  calll platform_dos_on_break
  popw %es
  popw %ds
  popal
  stc
  lret
  .code16gcc
  .popsection
)");

extern "C" [[gnu::used]] void platform_dos_on_break() {
  platform::run_cleanup();
  platform::dos::put_back_directories();
}

namespace platform {

// DOS has no signals: Ctrl-C is taken only while the program calls DOS, and
// the handler above discards before it lets the program end.
EndingSignalsHeld::EndingSignalsHeld() noexcept : before_{} {}
EndingSignalsHeld::~EndingSignalsHeld() { static_cast<void>(before_); }

// The vectors (25h) point at the handlers above, in the code segment.
void prepare_process() {
  asm volatile("pushw %%ds\n\t"
               "pushw %%cs\n\t"
               "popw %%ds\n\t"
               "movw $platform_dos_critical_error_entry, %%dx\n\t"
               "movw $0x2524, %%ax\n\t"
               "int $0x21\n\t"
               "movw $platform_dos_break_entry, %%dx\n\t"
               "movw $0x2523, %%ax\n\t"
               "int $0x21\n\t"
               "popw %%ds"
               :
               :
               : "eax", "edx", "memory");
}

} // namespace platform
