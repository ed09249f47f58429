// The sizes of a run's buffers, for the POSIX backend.
#include "platform/buffer_sizes.h"

namespace platform {

std::size_t stream_buffer_size() { return std::size_t{64} * 1024; }

// Pages come out about half as large again as the text they are made of, and
// on a file most of the system's share of a run is a cost per write rather
// than per byte: one write of a mebibyte costs far less than sixteen of the
// stream's size.
std::size_t bulk_output_buffer_size() { return std::size_t{1024} * 1024; }

} // namespace platform
