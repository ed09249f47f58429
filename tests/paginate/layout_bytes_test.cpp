#include "layout_bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using paginate::is_layout_byte;
using paginate::ordinary_prefix;

// The rule, one byte at a time: backspace, tab, line feed and form feed.
bool layout_by_rule(unsigned char c) { return c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0C; }

template <std::size_t N> std::size_t prefix_by_rule(const std::array<char, N>& text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && !layout_by_rule(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  return i;
}

TEST(LayoutBytes, EveryByteValueFollowsTheRule) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(is_layout_byte(static_cast<unsigned char>(c)), layout_by_rule(static_cast<unsigned char>(c))) << c;
  }
}

// Two whole words of eight bytes and a tail shorter than one (or four words
// of four, the word of MS-DOS): each byte value in each lane of any word and
// in the tail, scanned over every length, among ordinary bytes.
template <typename Word> void expect_every_byte_in_every_lane() {
  std::array<char, 19> text{};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (int c = 0; c < 256; ++c) {
      text.fill('x');
      text[at] = static_cast<char>(c);
      for (std::size_t size = 0; size <= text.size(); ++size) {
        ASSERT_EQ(ordinary_prefix<Word>(text.data(), size), prefix_by_rule(text, size))
            << sizeof(Word) << "-byte words, byte " << c << " at " << at << ", " << size << " bytes";
      }
    }
  }
}

TEST(LayoutBytes, ScanAgreesWithTheRuleForEveryByteInEveryLane) {
  expect_every_byte_in_every_lane<std::uint64_t>();
  expect_every_byte_in_every_lane<std::uint32_t>();
}

// A byte below 13 that is not a layout byte borrows from the lanes above it,
// and a high byte sets a lane's top bit: every pair of values in a word and
// its tail, so the lane after either is judged afresh.
template <typename Word> void expect_every_pair_of_bytes() {
  std::array<char, 11> text{};
  text.fill('x');
  for (std::size_t first = 0; first < text.size(); ++first) {
    for (std::size_t second = first + 1; second < text.size(); ++second) {
      for (int a = 0; a < 256; ++a) {
        text[first] = static_cast<char>(a);
        for (int b = 0; b < 256; ++b) {
          text[second] = static_cast<char>(b);
          ASSERT_EQ(ordinary_prefix<Word>(text.data(), text.size()), prefix_by_rule(text, text.size()))
              << sizeof(Word) << "-byte words, bytes " << a << " at " << first << " and " << b << " at " << second;
        }
      }
      text[first] = 'x';
      text[second] = 'x';
    }
  }
}

TEST(LayoutBytes, ScanAgreesWithTheRuleForEveryPairOfBytes) {
  expect_every_pair_of_bytes<std::uint64_t>();
  expect_every_pair_of_bytes<std::uint32_t>();
}

} // namespace
