// The sizes of a run's buffers, for the Windows backend: those of the POSIX
// one, whose measurements hold for a file written through WriteFile as well.
#include "platform/buffer_sizes.h"

namespace platform {

std::size_t stream_buffer_size() { return std::size_t{64} * 1024; }
std::size_t bulk_output_buffer_size() { return std::size_t{1024} * 1024; }

} // namespace platform
