#pragma once

#include "platform/text_stream.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace paginate {

// The source line number as the text of its field: at least five digits'
// room right-aligned, then a space. Counted up in place, so no line pays for a
// conversion; a number of more digits takes the columns it needs.
//
// Where the machine's word is eight bytes, the field's last eight, seven
// digit places and the space, are counted up and placed as one word: a field
// written a byte at a time and then read whole, as the line that follows
// reads it, makes the read wait for the writes. The bytes before them are
// reached only past ten million lines.
class LineNumberField {
public:
  LineNumberField() {
    std::memset(text_, ' ', sizeof text_);
    text_[kLast] = '1';
  }

  void advance() {
    if constexpr (kCountsInWord) {
      std::uint64_t word = tail();
      constexpr int kLastDigit = 8 * (kLast - kTail);
      if ((word >> kLastDigit & 0xFF) != '9') { // nine lines in ten
        word += std::uint64_t{1} << kLastDigit;
        std::memcpy(text_ + kTail, &word, sizeof word);
        return;
      }
      // The nines that end the number, from the last digit (byte 6) down;
      // seven of them carry out of the word.
      int nines = std::countl_one((nine_bytes(word) >> 7) * 0xFF << 8) / 8;
      if (nines < 7) {
        std::uint64_t carried = ~(~std::uint64_t{0} >> (8 * nines)) >> 8;
        word = (word & ~carried) | (kOnes * '0' & carried);
        int digit = 6 - nines;
        auto byte = static_cast<unsigned char>(word >> (8 * digit));
        word += static_cast<std::uint64_t>(byte == ' ' ? '1' - ' ' : 1) << (8 * digit);
        std::memcpy(text_ + kTail, &word, sizeof word);
        start_ = std::min(start_, kTail + static_cast<std::size_t>(digit));
        return;
      }
    }
    advance_by_byte();
  }

  // Places the field; gives its length.
  static constexpr std::size_t kCopySize = 24; // the most a placed field writes
  std::size_t place(platform::TextRoom& room) const {
    std::size_t size = length();
    if constexpr (kCountsInWord) {
      if (size <= sizeof(std::uint64_t)) {
        std::uint64_t word = tail() >> (8 * (start_ - kTail));
        room.copy_fixed<sizeof word>(reinterpret_cast<const char*>(&word), size);
        return size;
      }
    }
    room.copy_fixed<kCopySize>(text_ + start_, size);
    return size;
  }
  std::size_t length() const { return kSize - start_; }

private:
  // Where the machine's word holds the tail: a processor of narrower words
  // does better a byte at a time.
  static constexpr bool kCountsInWord =
      sizeof(std::size_t) >= sizeof(std::uint64_t) && std::endian::native == std::endian::little;
  static constexpr std::uint64_t kOnes = 0x0101010101010101;

  // 0x80 in each byte of `word` that is '9', and 0 in every other: exact,
  // since no lane borrows from its neighbour.
  static std::uint64_t nine_bytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = kOnes * 0x7F;
    std::uint64_t x = word ^ (kOnes * '9');
    return ~(((x & kLow7) + kLow7) | x | kLow7);
  }

  std::uint64_t tail() const {
    std::uint64_t word;
    std::memcpy(&word, text_ + kTail, sizeof word);
    return word;
  }

  void advance_by_byte() {
    std::size_t i = kLast;
    while (text_[i] == '9') {
      text_[i--] = '0';
    }
    text_[i] = text_[i] == ' ' ? '1' : static_cast<char>(text_[i] + 1);
    start_ = std::min(start_, i);
  }

  // 22 digit places hold every count of bytes a file can have.
  static constexpr std::size_t kSize = 23;
  static constexpr std::size_t kLast = kSize - 2;
  static constexpr std::size_t kTail = kSize - sizeof(std::uint64_t);
  char text_[kSize + kCopySize]; // the tail lets place move a fixed size
  std::size_t start_ = kSize - 6;
};

} // namespace paginate
