#include "platform/text_stream.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::size_t copy_lf_converted(std::string_view text, char*& to, std::size_t room) {
  std::size_t taken = 0;
  while (taken < text.size()) {
    const char* from = text.data() + taken;
    std::size_t run = text.size() - taken < room ? text.size() - taken : room;
    const void* lf = std::memchr(from, '\n', run);
    if (lf != nullptr) {
      run = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
    }
    std::memcpy(to, from, run);
    to += run;
    room -= run;
    taken += run;
    if (lf == nullptr || room < 2) {
      return taken;
    }
    to = put_converted('\n', to);
    room -= 2;
    ++taken;
  }
  return taken;
}

TextReader::TextReader(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(new char[std::max<std::size_t>(buffer_size, 1)]),
      capacity_(std::max<std::size_t>(buffer_size, 1)) {}

bool TextReader::refill() {
  if (ended_ || failed_) {
    return false;
  }
  std::ptrdiff_t count = source_.read(buffer_.get(), capacity_);
  if (count < 0) {
    failed_ = true;
    ended_ = true;
  }
  if (count <= 0) {
    ended_ = true;
    position_ = length_ = 0;
    return false;
  }
  position_ = 0;
  length_ = static_cast<std::size_t>(count);
  cut_ = false;
  return true;
}

void TextReader::cut_at_mark() {
  cut_ = true;
  // The first 0x1A ends the data: the block stops before it, and no further
  // block is read.
  const char* start = buffer_.get() + position_;
  if (const void* mark = std::memchr(start, kEndMark, length_ - position_); mark != nullptr) {
    length_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.get());
    ended_ = true;
  }
}

std::string_view TextReader::read_run() {
  if (!at_data()) {
    return {};
  }
  const char* start = buffer_.get() + position_;
  std::size_t available = length_ - position_;
  const void* cr = std::memchr(start, kDropped, available);
  std::size_t size = cr == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(cr) - start);
  position_ += size;
  return std::string_view(start, size);
}

std::string_view TextReader::read_raw() {
  while (position_ == length_) {
    if (!refill()) {
      return {};
    }
  }
  std::string_view rest(buffer_.get() + position_, length_ - position_);
  position_ = length_;
  return rest;
}

TextWriter::TextWriter(ByteSink& sink, Buffering buffering, std::size_t buffer_size)
    : sink_(sink), buffer_(new char[std::max<std::size_t>(buffer_size, 2)]),
      capacity_(std::max<std::size_t>(buffer_size, 2)), buffered_(buffering == Buffering::kBuffered),
      behind_wanted_(buffered_ && sink_.writes_behind()) {}

TextWriter::~TextWriter() { flush(); }

void TextWriter::append_lf_converted(std::string_view text) {
  while (!text.empty()) {
    if (capacity_ - length_ < 2) {
      send();
    }
    char* to = buffer_.get() + length_;
    text.remove_prefix(copy_lf_converted(text, to, capacity_ - length_));
    length_ = static_cast<std::size_t>(to - buffer_.get());
  }
}

void TextWriter::commit_spare(const char* from, std::size_t size) {
  send();
  std::size_t left = size;
  while (left > 0) {
    std::size_t block = std::min(left, capacity_);
    std::memcpy(buffer_.get(), from, block);
    length_ = block;
    send();
    from += block;
    left -= block;
  }
}

void TextWriter::write(std::string_view text) {
  append_lf_converted(text);
  if (!buffered_) {
    flush();
  }
}

void TextWriter::send() {
  note_room(0);
  if (length_ == 0) {
    return;
  }
  // After a failure nothing more is sent: the stream's data are already lost.
  // Bytes written after the close are lost as well, and say so.
  if (closed_) {
    ok_ = false;
  } else if (!behind_wanted_) {
    if (ok_ && !sink_.write(buffer_.get(), length_)) {
      ok_ = false;
    }
  } else {
    // One block in the sink's hands at a time, so the blocks arrive in their
    // order and none is sent behind one that failed.
    finish_behind();
    if (ok_) {
      // Taken when the first buffer is full: a run whose output fits one
      // buffer never needs it, and from then on memory stays as it is.
      if (behind_ == nullptr) {
        behind_.reset(new char[capacity_]);
      }
      if (sink_.start_write(buffer_.get(), length_)) {
        writing_ = true;
        buffer_.swap(behind_);
      } else {
        ok_ = false;
      }
    }
  }
  length_ = 0;
}

void TextWriter::finish_behind() {
  if (writing_) {
    writing_ = false;
    if (!sink_.finish_write()) {
      ok_ = false;
    }
  }
}

bool TextWriter::flush() {
  send();
  finish_behind();
  return ok_;
}

bool TextWriter::close() {
  flush();
  if (!closed_) {
    closed_ = true;
    if (!sink_.close()) {
      ok_ = false;
    }
  }
  return ok_;
}

} // namespace platform
