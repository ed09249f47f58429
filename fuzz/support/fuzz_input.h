#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Hands out a fuzzer's bytes as small numbers and strings. Past the end it
// gives zeros and empty strings, so every input is a valid one; seeds can be
// written by hand because the layout is only "bytes in order".
class FuzzInput {
public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ == size_; }

  std::uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

  // A number from 0 to `max`, from one byte (or two when `max` needs them).
  std::size_t number(std::size_t max) {
    std::size_t value = byte();
    if (max > 0xFF) {
      value = value << 8U | byte();
    }
    return max == 0 ? 0 : value % (max + 1);
  }

  bool flag() { return (byte() & 1U) != 0; }

  // A string whose length comes from the next byte, cut at the end of the data.
  std::string text() { return take(byte()); }

  // Everything not yet taken.
  std::string rest() { return take(size_ - position_); }

  std::string take(std::size_t count) {
    std::size_t available = size_ - position_;
    std::size_t length = count < available ? count : available;
    std::string result(reinterpret_cast<const char*>(data_ + position_), length);
    position_ += length;
    return result;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

} // namespace fuzz
