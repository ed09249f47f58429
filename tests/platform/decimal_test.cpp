#include "platform/decimal.h"

#include <gtest/gtest.h>

namespace {

struct DecimalCase {
  const char* text;
  int expected;
};

TEST(DecimalValue, ReadsTheLeadingNumberAndSaturates) {
  const DecimalCase cases[] = {
      {"0", 0},
      {"12", 12},
      {"+1", 1},
      {"-3", -3},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {" \t\n\v\f\r7", 7},
      {"--1", 0},
      {"+-1", 0},
      {"1 2", 1},
      {"32767", 32767},
      {"32768", 32767},
      {"65537", 32767},
      {"-32768", -32768},
      {"-32769", -32768},
      {"99999999999999999999", 32767},
      {"0000019", 19},
      {"- 1", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::decimal_value(c.text), c.expected) << '"' << c.text << '"';
  }
}

} // namespace
