#pragma once

#include <cstddef>

namespace platform {

// Where bytes come from: a file, a pipe, or a block of memory in tests.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `buffer`: the count read, 0 at the end, -1 on an error.
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

// Where bytes go to.
class ByteSink {
public:
  virtual ~ByteSink() = default;
  // All `size` bytes, or false.
  virtual bool write(const char* data, std::size_t size) = 0;
  // Releases the sink; false when the data may not have reached its place.
  virtual bool close() { return true; }
};

} // namespace platform
