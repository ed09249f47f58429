#pragma once

#include "platform/buffer_sizes.h"
#include "platform/byte_stream.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {

// Reading side of a text-mode stream: every CR is dropped and the first 0x1A
// byte ends the data for good. Buffered: one read of the source per block.
class TextReader {
public:
  static constexpr int kEnd = -1;

  explicit TextReader(ByteSource& source, std::size_t buffer_size = stream_buffer_size());

  // The next bytes in one piece: the rest of the buffered block up to the
  // next CR, never empty before the end of the data and empty at it. The view
  // holds until the next call.
  std::string_view read_run();

  // The next byte (0 to 255) without taking it, or kEnd at the end of the
  // data or after a read error.
  int peek() { return at_data() ? static_cast<unsigned char>(buffer_[position_]) : kEnd; }

  // True once a read of the source has failed; the data then end there.
  bool failed() const { return failed_; }

private:
  // Passes over CRs, reading blocks as needed, to the next byte of the data;
  // false at the end of the data. The only place that drops CRs.
  bool at_data() {
    while (true) {
      while (position_ < length_ && buffer_[position_] == '\r') {
        ++position_;
      }
      if (position_ < length_) {
        return true;
      }
      if (!refill()) {
        return false;
      }
    }
  }
  // Reads the next block, cut before the first 0x1A: the only place that
  // sees the end mark.
  bool refill();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// Writing side of a text-mode stream: every LF goes out as CR LF. Buffered
// unless made unbuffered, as standard error is, where every call of put or
// write reaches the sink before it returns.
class TextWriter {
public:
  enum class Buffering { kBuffered, kUnbuffered };

  explicit TextWriter(ByteSink& sink, Buffering buffering = Buffering::kBuffered,
                      std::size_t buffer_size = stream_buffer_size());
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void put(char c) {
    if (length_ + 2 > capacity_) {
      flush();
    }
    if (c == '\n') {
      buffer_[length_++] = '\r';
    }
    buffer_[length_++] = c;
    if (!buffered_) {
      flush();
    }
  }

  // One byte as it is, a LF without a CR before it: for a line break that is
  // data inside a field, not the end of a line.
  void put_unconverted(char c) {
    if (length_ + 1 > capacity_) {
      flush();
    }
    buffer_[length_++] = c;
    if (!buffered_) {
      flush();
    }
  }

  void write(std::string_view text);

  // Room for `size` bytes straight in the buffer, for a caller that places
  // many small pieces itself; null when the whole buffer is smaller. The
  // bytes go out as they are put there (a LF needs its CR put before it),
  // once commit has been told how many of the room they fill.
  char* reserve(std::size_t size) {
    if (size > capacity_ - length_) {
      flush();
      if (size > capacity_) {
        return nullptr;
      }
    }
    note_room(size);
    return buffer_.get() + length_;
  }
  void commit(std::size_t size) {
    // More than the room would send bytes nobody put there, from past the
    // end of the buffer at worst. A room serves one commit, and none after
    // a flush has emptied the buffer under it.
    assert(size <= room_ && "commit beyond the reserved room");
    note_room(0);
    length_ += size;
    if (!buffered_) {
      flush();
    }
  }

  // Hands the buffered bytes to the sink; false once any write has failed.
  bool flush();
  // Flushes and closes the sink; false when anything written was lost.
  bool close();
  // False once any write has failed.
  bool ok() const { return ok_; }

private:
  void append_lf_converted(std::string_view text);
  void note_room([[maybe_unused]] std::size_t size) {
#ifndef NDEBUG
    room_ = size;
#endif
  }

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool buffered_;
  bool ok_ = true;
  bool closed_ = false;
#ifndef NDEBUG
  std::size_t room_ = 0; // what the last reserve gave and no commit or flush has used
#endif
};

} // namespace platform
