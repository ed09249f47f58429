// Linux backend's descriptor input and output: reads and writes of a descriptor, POSIX calls only.
#pragma once

#include "platform/byte_stream.h"

namespace platform::posix {

// Reads a file descriptor, retrying interrupted calls.
std::ptrdiff_t read_fd(int fd, char* buffer, std::size_t size);
// Writes all bytes to a file descriptor, retrying short and interrupted writes.
bool write_fd(int fd, const char* data, std::size_t size);

} // namespace platform::posix
