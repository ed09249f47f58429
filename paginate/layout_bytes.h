#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace paginate {

// Backspace, tab, line feed and form feed are the bytes that do more than
// take one column. The engine reads its input raw and so stops at two bytes
// more, the CR that a text-mode stream drops and the 0x1A that ends its data.
// Every other byte is ordinary text.
constexpr bool is_layout_byte(unsigned char c) { return c < 13 && ((0x1700u >> c) & 1u) != 0; }
constexpr unsigned kStopBelow = 27;
constexpr unsigned kStopBits = 0x04003700u; // bit c set for each stop byte c
constexpr bool is_stop_byte(unsigned char c) { return c < kStopBelow && ((kStopBits >> c) & 1u) != 0; }

// How many of the first `size` bytes are ordinary text, a word at a time:
// the lowest byte below 27 in a word is the first candidate, and only bytes
// below 27 can be stop bytes, so a word without one is skipped whole. The
// word is the machine's own where the build has no wider scan: four bytes on
// MS-DOS, where a wider one is carried in two registers. The scan the engine
// uses is the build's choice (layout_scan.h, one folder per kernel).
template <typename Word> std::size_t ordinary_prefix_by_word(const char* data, std::size_t size) {
  static_assert(std::is_unsigned_v<Word>);
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
  constexpr Word kHighBits = static_cast<Word>(kOnes * 0x80);
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + sizeof(Word) <= size) {
      Word word;
      std::memcpy(&word, data + i, sizeof word);
      // The high bit of each lane whose byte is below 27; borrows only run
      // upward from such a lane, so the lowest flag is exact.
      auto low = static_cast<Word>(static_cast<Word>(word - kOnes * kStopBelow) & ~word & kHighBits);
      if (low == 0) {
        i += sizeof word;
        continue;
      }
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(low)) / 8;
      if (is_stop_byte(static_cast<unsigned char>(data[at]))) {
        return at;
      }
      i = at + 1;
    }
  }
  while (i < size && !is_stop_byte(static_cast<unsigned char>(data[i]))) {
    ++i;
  }
  return i;
}

} // namespace paginate
