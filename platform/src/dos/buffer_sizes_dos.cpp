// The sizes of a run's buffers, for the DOS backend. The data segment holds
// the program's data, its arena and its stack in 64 KiB (the linker checks
// it); a run holds at most three stream buffers and one bulk buffer at once
// (paginate: input, standard error and the pages; treelist: the listing,
// standard output and standard error), which these sizes keep to about half
// of the arena, leaving the rest to names, paths and a walk's find records.
#include "platform/buffer_sizes.h"

namespace platform {

std::size_t stream_buffer_size() { return std::size_t{4} * 1024; }
std::size_t bulk_output_buffer_size() { return std::size_t{16} * 1024; }

} // namespace platform
