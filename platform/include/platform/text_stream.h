#pragma once

#include "platform/buffer_sizes.h"
#include "platform/byte_stream.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

// The text-mode output rule, the one place it is written: a byte of text
// goes out as it is, except a LF, which goes out as CR LF. Gives the end of
// what it wrote at `to`, which has room for two bytes.
inline char* put_converted(char c, char* to) {
  if (c == '\n') {
    *to++ = '\r';
  }
  *to++ = c;
  return to;
}

// The rule for a run of text: copies `text` to `to`, as much of it as `room`
// bytes hold (a LF only together with its CR), moves `to` past the bytes
// written and gives how many bytes of `text` it took. The runs between LFs
// move in one piece. It asks for no memory, so that the message of a failed
// allocation can go through it too.
std::size_t copy_lf_converted(std::string_view text, char*& to, std::size_t room);

// Room reserved in a writer's buffer for a caller that places many small
// pieces itself: text, which holds no LF, and line ends. A byte costs a store
// and not a call. The pieces may be moved a fixed size at a time, bytes past
// their end included, where the room and the source both hold that many.
class TextRoom {
public:
  TextRoom() = default;
  explicit TextRoom(char* start) : start_(start), at_(start) {}

  void put(char c) {
    assert(c != '\n' && "a line end is end_line's");
    *at_++ = c;
  }
  void copy(const char* text, std::size_t size) {
    assert_no_lf(text, size);
    std::memcpy(at_, text, size);
    at_ += size;
  }
  // `size` bytes of text, moved in one move of MoveSize bytes.
  template <std::size_t MoveSize> void copy_fixed(const char* text, std::size_t size) {
    assert(size <= MoveSize);
    assert_no_lf(text, size);
    std::memcpy(at_, text, MoveSize);
    at_ += size;
  }
  void end_line() { at_ = put_converted('\n', at_); }
  // One byte as it is, a LF without a CR before it: for a line break that
  // is data inside a field, not the end of a line; with copy_unconverted,
  // the only ways a bare LF goes into a room.
  void put_unconverted(char c) { *at_++ = c; }
  // Bytes as they are, any LF among them data rather than a line end.
  void copy_unconverted(const char* bytes, std::size_t size) {
    std::memcpy(at_, bytes, size);
    at_ += size;
  }

  // The last `size` bytes placed are not wanted after all: for a caller that
  // places bytes ahead of knowing, since asking first costs it more.
  void take_back(std::size_t size) {
    assert(size <= used());
    at_ -= size;
  }

  const char* start() const { return start_; }
  const char* position() const { return at_; }
  std::size_t used() const { return static_cast<std::size_t>(at_ - start_); }

private:
  static void assert_no_lf([[maybe_unused]] const char* text, [[maybe_unused]] std::size_t size) {
    assert(std::memchr(text, '\n', size) == nullptr && "a line end is end_line's");
  }

  char* start_ = nullptr;
  char* at_ = nullptr;
};

// Reading side of a text-mode stream: every CR is dropped and the first 0x1A
// byte ends the data for good. Buffered: one read of the source per block.
class TextReader {
public:
  static constexpr int kEnd = -1;
  // The two bytes the rules name, for a caller of read_raw, which applies
  // them itself.
  static constexpr char kDropped = '\r';
  static constexpr char kEndMark = 0x1A;

  explicit TextReader(ByteSource& source, std::size_t buffer_size = stream_buffer_size());

  // The next bytes in one piece: the rest of the buffered block up to the
  // next CR, never empty before the end of the data and empty at it. The view
  // holds until the next call.
  std::string_view read_run();

  // The rest of the buffered block as the source gave it, CRs and end marks
  // not yet taken out: for a caller that looks at every byte anyway and so
  // spares the two searches of read_run. It drops each kDropped itself and
  // calls end_at_mark at the first kEndMark, the last byte it may take.
  // Empty at the end of the data; the view holds until the next call.
  std::string_view read_raw();
  void end_at_mark() {
    ended_ = true;
    position_ = length_ = 0;
  }

  // The next byte (0 to 255) without taking it, or kEnd at the end of the
  // data or after a read error.
  int peek() { return at_data() ? static_cast<unsigned char>(buffer_[position_]) : kEnd; }

  // True once a read of the source has failed; the data then end there.
  bool failed() const { return failed_; }

private:
  // Passes over CRs, reading blocks as needed, to the next byte of the data;
  // false at the end of the data. Where read_raw is not used, the only place
  // that drops CRs.
  bool at_data() {
    while (true) {
      if (!cut_) {
        cut_at_mark();
      }
      while (position_ < length_ && buffer_[position_] == kDropped) {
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
  // Reads the next block as it is.
  bool refill();
  // Cuts the rest of the block before its first 0x1A, once: where read_raw
  // is not used, the only place that sees the end mark.
  void cut_at_mark();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool cut_ = true;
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
      send();
    }
    length_ = static_cast<std::size_t>(put_converted(c, buffer_.get() + length_) - buffer_.get());
    if (!buffered_) {
      flush();
    }
  }

  // One byte as it is, a LF without a CR before it: for a line break that is
  // data inside a field, not the end of a line.
  void put_unconverted(char c) {
    if (length_ + 1 > capacity_) {
      send();
    }
    buffer_[length_++] = c;
    if (!buffered_) {
      flush();
    }
  }

  void write(std::string_view text);

  // The bytes the buffer holds: a reserve of more needs a spare.
  std::size_t capacity() const { return capacity_; }

  // Room for `size` bytes straight in the buffer, or in `spare` when the
  // whole buffer is smaller; `spare` must hold `size` bytes then. The bytes
  // go out once commit is given the room they were placed in: from the spare,
  // in blocks of the buffer's size.
  TextRoom reserve(std::size_t size, std::span<char> spare) {
    if (size > capacity_ - length_) {
      send();
      if (size > capacity_) {
        assert(size <= spare.size() && "a spare smaller than the room");
        note_room(size);
        return TextRoom(spare.data());
      }
    }
    note_room(size);
    return TextRoom(buffer_.get() + length_);
  }
  void commit(const TextRoom& room) {
    // More than the room would send bytes nobody put there, from past the
    // end of the buffer at worst. A room serves one commit, and none after
    // a flush has emptied the buffer under it.
    assert(room.used() <= room_ && "commit beyond the reserved room");
    note_room(0);
    if (room.start() != buffer_.get() + length_) {
      // By value: a room kept in the caller's registers stays there.
      commit_spare(room.start(), room.used());
      return;
    }
    length_ += room.used();
    if (!buffered_) {
      flush();
    }
  }

  // Hands the buffered bytes to the sink and waits until it has written
  // them; false once any write has failed.
  bool flush();
  // Flushes and closes the sink; false when anything written was lost.
  bool close();
  // False once any write has failed; a sink that writes behind tells of a
  // failure by the next block handed to it or by flush.
  bool ok() const { return ok_; }

private:
  // Hands the full buffer to the sink, which may still be writing it when
  // this returns: the writer goes on in a second buffer of the same size.
  void send();
  void finish_behind();
  void append_lf_converted(std::string_view text);
  void commit_spare(const char* from, std::size_t size);
  void note_room([[maybe_unused]] std::size_t size) {
#ifndef NDEBUG
    room_ = size;
#endif
  }

  ByteSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::unique_ptr<char[]> behind_; // the block a sink that writes behind may be writing
  std::size_t capacity_;
  std::size_t length_ = 0;
  bool buffered_;
  bool behind_wanted_;   // the sink writes behind, so blocks alternate between two buffers
  bool writing_ = false; // behind_ is handed over and not yet waited for
  bool ok_ = true;
  bool closed_ = false;
#ifndef NDEBUG
  std::size_t room_ = 0; // what the last reserve gave and no commit or flush has used
#endif
};

} // namespace platform
