// The decimal value of arbitrary text, against a reckoning of its own that
// counts the digits instead of multiplying.
#include "fuzz_check.h"

#include "platform/decimal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int expected_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < text.size() && is_digit(text[i])) {
    ++i;
  }
  std::string_view digits = text.substr(start, i - start);
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  // Six or more significant digits are beyond the range whatever they are.
  if (digits.size() >= 6) {
    return negative ? -32768 : 32767;
  }
  int value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
  }
  if (negative) {
    return value > 32768 ? -32768 : -value;
  }
  return value > 32767 ? 32767 : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(platform::decimal_value(text) == expected_value(text));
  // Whatever follows the first character that is no digit does not count.
  std::string longer(text);
  longer += "x123";
  FUZZ_CHECK(platform::decimal_value(longer) == platform::decimal_value(text));
  return 0;
}
