#pragma once

#include <cstddef>

namespace platform {

// How large the buffers of a run are is the system's choice, which its
// backend states: where memory is plentiful, large blocks hand the system few
// and large reads and writes; on DOS a program's data, allocations and stack
// share one 64 KiB segment.

// The block of a text stream: one read or one write of the system.
std::size_t stream_buffer_size();

// The buffer of standard output for a program that writes much more than it
// reads, so that it hands the system fewer and larger writes.
std::size_t bulk_output_buffer_size();

} // namespace platform
