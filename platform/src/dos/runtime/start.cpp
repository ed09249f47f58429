// The entry point of a DOS program in the small model, and the C++ run-time
// duties around main: static constructors, the handlers of static
// destructors, the exit.

#include "runtime.h"

#include "dos_call.h"

#include <cstdint>

// The 80386 check must run on any processor, so everything from _start to
// dos_at_least_386 is plain 8086 code (a test holds it to that): an 8086
// keeps FLAGS bits 12-15 set and an 80286 in real mode keeps them clear,
// while an 80386 lets bits 12-14 change. Only after it do 32-bit
// instructions run, starting with the compiled code's.
//
// DOS enters with CS:IP and SS:SP from the header and DS = ES = the PSP. The
// data segment is the stack segment; the memory block is cut to the code and
// one segment of data, so that programs this one starts find the rest free.
// The upper half of ESP is cleared because compiled code addresses the stack
// through all of it; C++ functions return with a 32-bit return, so they are
// called with calll.
asm(R"(
  .pushsection .text.dos_entry,"ax",@progbits
  .code16
  .globl _start
_start:
  cld
  pushfw
  popw %ax
  movw %ax, %cx
  andw $0x0FFF, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je .Lbefore_386
  movw %cx, %ax
  orw $0xF000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  testw $0xF000, %ax
  jnz .Lat_least_386
.Lbefore_386:
  movw %cs, %ax
  movw %ax, %ds
  movw $.Lneeds_386, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C01, %ax
  int $0x21

  # Named for the test that reads the 8086 part back; jumped to locally,
  # since a jump to a global name is never made short.
  .globl dos_at_least_386
.Lat_least_386:
dos_at_least_386:
  pushw %cx
  popfw
  movw %ss, %ax
  movw %ax, %ds
  movw %es, dos_psp_segment
  movw %ss, %bx
  movw %es, %dx
  subw %dx, %bx
  addw $0x1000, %bx
  movb $0x4A, %ah
  int $0x21
  movw %ds, %ax
  movw %ax, %es
  movzwl %sp, %esp
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  calll dos_run_constructors
  pushl $dos_no_arguments
  pushl $0
  calll main
  addl $8, %esp
  pushl %eax
  calll dos_exit
.Lneeds_386:
  .ascii "This program needs an 80386 processor or later.\r\n$"
  .code16gcc
  .popsection
)");

namespace {

using Handler = void (*)(void*);
struct ExitHandler {
  Handler function;
  void* object;
};
// The lowest bytes of the stack, set at the start and read at the exit: a run
// whose stack grew into them, and so perhaps on into the arena below, says
// so rather than ending as if nothing had happened. Each program's stack is
// sized from its measured depth (cmake/backend_dos.cmake).
constexpr int kStackGuardBytes = 64;
constexpr char kStackGuardByte = '\xA5';

// The static objects of these programs with destructors are few; one that
// finds the table full is simply not destroyed at exit.
constexpr int kExitHandlerLimit = 32;
ExitHandler exit_handlers[kExitHandlerLimit];
int exit_handler_count = 0;

platform::dos::FinalStep final_step = nullptr;

// 4Ch, after the final step: the end of every way out.
[[noreturn]] void end_process(int code) {
  if (final_step != nullptr) {
    final_step();
  }
  platform::dos::Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | (code & 0xFF));
  platform::dos::call(r);
  __builtin_unreachable();
}

} // namespace

// The names the start-up code, the compiler and the linker script agree on.
extern "C" {

// Set before .bss is cleared, so it lives in .data.
[[gnu::section(".data.dos_psp_segment")]] std::uint16_t dos_psp_segment = 0;
char* dos_no_arguments[1] = {nullptr};
// Static destructors are registered against this module's handle.
void* __dso_handle = &__dso_handle;

extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern char __arena_end[];

void dos_run_constructors() {
  for (int i = 0; i < kStackGuardBytes; ++i) {
    __arena_end[i] = kStackGuardByte;
  }
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) {
    (*constructor)();
  }
}

int __cxa_atexit(Handler function, void* object, void* /*module*/) {
  if (exit_handler_count == kExitHandlerLimit) {
    return -1;
  }
  exit_handlers[exit_handler_count++] = ExitHandler{function, object};
  return 0;
}

[[noreturn]] void dos_exit(int code) {
  for (int i = 0; i < kStackGuardBytes; ++i) {
    if (__arena_end[i] != kStackGuardByte) {
      constexpr char kOverflow[] = "Internal error: stack overflow\r\n";
      platform::dos::write_handle(2, kOverflow, sizeof kOverflow - 1);
      code = 1;
      break;
    }
  }
  while (exit_handler_count > 0) {
    const ExitHandler& handler = exit_handlers[--exit_handler_count];
    handler.function(handler.object);
  }
  end_process(code);
}

// The end without the handlers of static objects, for a run cut short.
[[noreturn]] void _Exit(int code) { end_process(code); }

} // extern "C"

namespace platform::dos {

std::uint16_t psp_segment() { return dos_psp_segment; }

void exit_program(int code) { dos_exit(code); }

void exit_now(int code) { end_process(code); }

void set_final_step(FinalStep step) noexcept { final_step = step; }

long write_handle(std::uint16_t handle, const void* data, std::size_t size) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = static_cast<std::uint16_t>(size);
  r.dx = offset_of(data);
  return call(r) ? static_cast<long>(r.ax) : -1;
}

} // namespace platform::dos
