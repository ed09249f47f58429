#pragma once

#include <cstddef>
#include <cstdint>

// What the start-up code of a DOS program leaves for the rest of it, and the
// few ways out that everything below the platform layer shares.
namespace platform::dos {

// The segment of the program's PSP, which holds its command tail; the data
// segment holds everything else, so the PSP is reached through a far pointer.
std::uint16_t psp_segment();

// Ends the program with `code` as its errorlevel, after the handlers that
// static objects registered at their construction.
[[noreturn]] void exit_program(int code);

// Writes `size` bytes to a DOS handle with INT 21h function 40h: the count
// written, or -1 when DOS reports an error.
long write_handle(std::uint16_t handle, const void* data, std::size_t size);

// Memory ran out where no new handler is asked (or none is set yet): the
// run ends through the cleanup service with the program's own error line and
// exit code 1, never a return.
[[noreturn]] void allocation_failed();

} // namespace platform::dos
