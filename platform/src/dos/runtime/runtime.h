#pragma once

#include <cstddef>
#include <cstdint>

// What the start-up code of a DOS program leaves for the rest of it, and the
// few ways out that everything above the run time shares. The run time
// reaches nothing above it: what the layers above want done at the end they
// hand it here.
namespace platform::dos {

// The segment of the program's PSP, which holds its command tail; the data
// segment holds everything else, so the PSP is reached through a far pointer.
std::uint16_t psp_segment();

// Ends the program with `code` as its errorlevel, after the handlers that
// static objects registered at their construction.
[[noreturn]] void exit_program(int code);
// Ends it at once, without those handlers, as a run cut short ends.
[[noreturn]] void exit_now(int code);

// `step` is taken last on every way out of the program, the one that skips
// the handlers of static objects included; none until it is set. It may not
// allocate.
using FinalStep = void (*)() noexcept;
void set_final_step(FinalStep step) noexcept;

// Writes `size` bytes (at most 0xFFFF) to a DOS handle with INT 21h function
// 40h: the count written, or -1 when DOS reports an error.
long write_handle(std::uint16_t handle, const void* data, std::size_t size);

// Memory ran out where no new handler is asked (a string or vector asked to
// outgrow what memory can hold), or none is set yet: the new handler that is
// set is called, as operator new would, and the run ends with exit code 1
// where there is none or it returns. Never a return.
[[noreturn]] void allocation_failed();

} // namespace platform::dos
