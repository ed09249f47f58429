#include "platform/decimal.h"

namespace platform {

namespace {
constexpr bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

std::int16_t decimal_value(std::string_view text, DecimalOverflow overflow) {
  std::size_t i = 0;
  while (i < text.size() && is_white_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Saturating, counting stops at the range's edge, so no digit string
  // wraps; wrapping, the count is kept modulo 65536 all along.
  constexpr unsigned long kLimit = 32768;
  constexpr unsigned long kModulus = 65536;
  unsigned long magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    unsigned long digit = static_cast<unsigned long>(text[i] - '0');
    if (overflow == DecimalOverflow::kWrap) {
      magnitude = (magnitude * 10 + digit) % kModulus;
    } else if (magnitude < kLimit) {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (overflow == DecimalOverflow::kWrap) {
    // The two's complement of the 16 bits, as the old system negates.
    unsigned long bits = negative ? (kModulus - magnitude) % kModulus : magnitude;
    return static_cast<std::int16_t>(bits >= kLimit ? static_cast<long>(bits) - static_cast<long>(kModulus)
                                                    : static_cast<long>(bits));
  }
  const long value = static_cast<long>(magnitude);
  if (negative) {
    return static_cast<std::int16_t>(magnitude >= kLimit ? -static_cast<long>(kLimit) : -value);
  }
  return static_cast<std::int16_t>(magnitude >= kLimit ? static_cast<long>(kLimit) - 1 : value);
}

} // namespace platform
