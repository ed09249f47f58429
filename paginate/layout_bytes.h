#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace paginate {

// Backspace, tab, line feed and form feed are the bytes that do more than
// take one column; every other byte is ordinary text.
constexpr bool is_layout_byte(unsigned char c) { return c < 13 && ((0x1700u >> c) & 1u) != 0; }

// How many of the first `size` bytes are ordinary text. Eight bytes at a
// time: the lowest byte below 13 in a word is the first candidate, and only
// bytes below 13 can be layout bytes, so a word without one is skipped whole.
inline std::size_t ordinary_prefix(const char* data, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      // The high bit of each lane whose byte is below 13; borrows only run
      // upward from such a lane, so the lowest flag is exact.
      std::uint64_t low = (word - kOnes * 13) & ~word & kHighBits;
      if (low == 0) {
        i += 8;
        continue;
      }
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(low)) / 8;
      if (is_layout_byte(static_cast<unsigned char>(data[at]))) {
        return at;
      }
      i = at + 1;
    }
  }
  while (i < size && !is_layout_byte(static_cast<unsigned char>(data[i]))) {
    ++i;
  }
  return i;
}

} // namespace paginate
