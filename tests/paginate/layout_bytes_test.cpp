#include "layout_bytes.h"
#include "layout_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using paginate::is_layout_byte;
using paginate::is_stop_byte;
using paginate::ordinary_prefix_by_word;
using paginate::ordinary_run;

// The rule, one byte at a time: backspace, tab, line feed and form feed; the
// scan stops at the text-mode reader's CR and 0x1A too.
bool layout_by_rule(unsigned char c) { return c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0C; }
bool stop_by_rule(unsigned char c) { return layout_by_rule(c) || c == 0x0D || c == 0x1A; }

template <std::size_t N> std::size_t prefix_by_rule(const std::array<char, N>& text, std::size_t size) {
  std::size_t i = 0;
  while (i < size && !stop_by_rule(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  return i;
}

template <std::size_t N>
std::size_t prefix_by_rule_from(const std::array<char, N>& text, std::size_t from, std::size_t size) {
  std::size_t i = from;
  while (i < size && !stop_by_rule(static_cast<unsigned char>(text[i]))) {
    ++i;
  }
  return i - from;
}

TEST(LayoutBytes, EveryByteValueFollowsTheRule) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(is_layout_byte(static_cast<unsigned char>(c)), layout_by_rule(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(is_stop_byte(static_cast<unsigned char>(c)), stop_by_rule(static_cast<unsigned char>(c))) << c;
  }
}

// Each byte value in each lane of a scan's whole steps and of the tail
// shorter than one, scanned over every length, among ordinary bytes: two
// words of eight bytes and a tail (or four words of four, the word of
// MS-DOS), and for the scan the build chose, two vectors of sixteen and a
// tail as well.
template <std::size_t N, typename Scan> void expect_every_byte_in_every_lane(Scan scan, const char* name) {
  std::array<char, N> text{};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (int c = 0; c < 256; ++c) {
      text.fill('x');
      text[at] = static_cast<char>(c);
      for (std::size_t size = 0; size <= text.size(); ++size) {
        ASSERT_EQ(scan(text.data(), size), prefix_by_rule(text, size))
            << name << ", byte " << c << " at " << at << ", " << size << " bytes";
      }
    }
  }
}

TEST(LayoutBytes, ScanAgreesWithTheRuleForEveryByteInEveryLane) {
  expect_every_byte_in_every_lane<19>(ordinary_prefix_by_word<std::uint64_t>, "8-byte words");
  expect_every_byte_in_every_lane<19>(ordinary_prefix_by_word<std::uint32_t>, "4-byte words");
  expect_every_byte_in_every_lane<47>(ordinary_run, "the build's scan");
}

// The build's scan as the engine uses it, one stop after another through a
// block, with what it keeps from one to the next: each byte value in each
// lane of three masks' worth and a tail, among stops every 29 bytes, the
// block cut at the lengths around the masks' edges, each stop sought from
// the byte after the last, by the last stop itself (`after`), and from a
// little further on.
TEST(LayoutBytes, StopsFoundOneAfterAnotherFollowTheRule) {
  std::array<char, 150> text{};
  const std::size_t sizes[] = {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 150};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (int c = 0; c < 256; ++c) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = i % 29 == 28 ? '\n' : 'x';
      }
      text[at] = static_cast<char>(c);
      for (std::size_t size : sizes) {
        for (std::size_t skip : {std::size_t{0}, std::size_t{2}}) {
          // Each stop from where the caller stands, and with no skip also
          // from the stop before, as the engine takes a tab's next stop.
          for (bool from_last : {false, true}) {
            if (from_last && skip != 0) {
              continue;
            }
            paginate::StopScan scan;
            scan.start(text.data());
            const char* end = text.data() + size;
            const char* last = nullptr;
            for (std::size_t from = 0; from < size;) {
              const char* found =
                  from_last && last != nullptr ? scan.after(last, end) : scan.next(text.data() + from, end);
              auto stop = static_cast<std::size_t>(found - text.data());
              std::size_t by_rule = from + prefix_by_rule_from(text, from, size);
              ASSERT_EQ(stop, by_rule) << "byte " << c << " at " << at << ", " << size << " bytes, from " << from
                                       << (from_last ? ", after the last stop" : "");
              last = found;
              from = stop + 1 + stop % (skip + 1);
            }
          }
        }
      }
    }
  }
}

// A byte below 27 that is not a layout byte borrows from the lanes above it,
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
          ASSERT_EQ(ordinary_prefix_by_word<Word>(text.data(), text.size()), prefix_by_rule(text, text.size()))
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
