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
  // A sink that can write a block while its caller makes the next one says
  // so; its caller then hands it blocks by start_write and, before it touches
  // a block handed over or starts another, waits for it by finish_write.
  virtual bool writes_behind() const { return false; }
  // All `size` bytes of `data`, written now or behind the caller; false when
  // the write has failed already. `data` stays as it is until finish_write.
  virtual bool start_write(const char* data, std::size_t size) { return write(data, size); }
  // Waits for the block of the last start_write: false when it was lost.
  virtual bool finish_write() { return true; }
  // Releases the sink; false when the data may not have reached its place.
  virtual bool close() { return true; }
};

} // namespace platform
