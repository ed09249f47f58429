#include "platform/decimal.h"

namespace platform {

namespace {
constexpr bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

std::int16_t decimal_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Counting past the 16-bit range stops at its edge, so no digit string wraps.
  constexpr long kLimit = 32768;
  long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (magnitude < kLimit) {
      magnitude = magnitude * 10 + (text[i] - '0');
    }
  }
  if (negative) {
    return static_cast<std::int16_t>(magnitude >= kLimit ? -kLimit : -magnitude);
  }
  return static_cast<std::int16_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

} // namespace platform
