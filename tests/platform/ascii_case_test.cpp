#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every byte value: only the 26 letters of each case change, so the letters of
// code pages above 0x7F and the neighbours '@', '[', '`' and '{' stay.
TEST(AsciiCase, ChangesAsciiLettersOnly) {
  const std::string uppers = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string lowers = "abcdefghijklmnopqrstuvwxyz";
  for (int value = 0; value < 256; ++value) {
    char c = static_cast<char>(value);
    std::size_t upper_at = uppers.find(c);
    std::size_t lower_at = lowers.find(c);
    EXPECT_EQ(platform::to_upper(c), lower_at == std::string::npos ? c : uppers[lower_at]) << value;
    EXPECT_EQ(platform::to_lower(c), upper_at == std::string::npos ? c : lowers[upper_at]) << value;
  }
  EXPECT_EQ(platform::lower("ABZ\xc4-az"), "abz\xc4-az");
}

TEST(AsciiCase, CapitalizedRaisesTheFirstCharacterAndLowersTheRest) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"cUSTOMER", "Customer"}, {"1ABC", "1abc"}, {"\xe4XY", "\xe4xy"}, {"a", "A"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::capitalized(c.text), c.expected) << c.text;
  }
}

} // namespace
