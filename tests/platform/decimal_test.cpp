/*
 * Checks that decimal_value skips leading blanks, takes one sign and the digits right after it,
 * gives 0 without digits, and fits the result into -32768..32767 by clamping or wrapping.
 */
#include "platform/decimal.h"

#include <gtest/gtest.h>

namespace {

using platform::DecimalOverflow;

struct DecimalCase {
  const char* text;
  int saturated;
  int wrapped;
};

// Wrapping works modulo 65536: 70000 - 65536 = 4464. 10^20 is a multiple of 65536, so twenty nines
// wrap to -1.
TEST(DecimalValue, ReadsTheLeadingNumberAndSaturatesOrWraps) {
  const DecimalCase cases[] = {
      {"0", 0, 0},
      {"12", 12, 12},
      {"+1", 1, 1},
      {"-3", -3, -3},
      {"12abc", 12, 12},
      {"abc", 0, 0},
      {"", 0, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {" \t\n\v\f\r7", 7, 7},
      {"--1", 0, 0},
      {"+-1", 0, 0},
      {"1 2", 1, 1},
      {"32767", 32767, 32767},
      {"32768", 32767, -32768},
      {"65537", 32767, 1},
      {"-32768", -32768, -32768},
      {"-32769", -32768, 32767},
      {"99999999999999999999", 32767, -1},
      {"70000", 32767, 4464},
      {"-65536", -32768, 0},
      {"0000019", 19, 19},
      {"- 1", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::decimal_value(c.text, DecimalOverflow::kSaturate), c.saturated) << '"' << c.text << '"';
    EXPECT_EQ(platform::decimal_value(c.text, DecimalOverflow::kWrap), c.wrapped) << '"' << c.text << '"';
  }
}

} // namespace
