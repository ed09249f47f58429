// 64-bit division and remainder, which a 32-bit processor has no instruction
// for and which the compiler calls by these names. The host's own helpers are
// 32-bit-mode code and cannot be linked into a 16-bit program.
//
// Long division one bit at a time: only shifts, compares and subtractions of
// 64-bit values, none of which calls back here.

#include <cstdint>

namespace {

std::uint64_t divide(std::uint64_t dividend, std::uint64_t divisor, std::uint64_t* remainder) {
  if (divisor == 0) {
    // As the processor's own division would: no result to give.
    asm volatile("int $0");
  }
  std::uint64_t quotient = 0;
  std::uint64_t rest = 0;
  for (int bit = 63; bit >= 0; --bit) {
    rest = (rest << 1) | ((dividend >> bit) & 1U);
    if (rest >= divisor) {
      rest -= divisor;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  if (remainder != nullptr) {
    *remainder = rest;
  }
  return quotient;
}

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

std::int64_t with_sign(std::uint64_t value, bool negative) {
  return static_cast<std::int64_t>(negative ? ~value + 1 : value);
}

} // namespace

extern "C" {

std::uint64_t __udivmoddi4(std::uint64_t dividend, std::uint64_t divisor, std::uint64_t* remainder) {
  return divide(dividend, divisor, remainder);
}

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor) { return divide(dividend, divisor, nullptr); }

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor) {
  std::uint64_t remainder = 0;
  divide(dividend, divisor, &remainder);
  return remainder;
}

// Truncating towards zero: the quotient negative when the signs differ, the
// remainder with the dividend's sign.
std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor) {
  return with_sign(divide(magnitude(dividend), magnitude(divisor), nullptr), (dividend < 0) != (divisor < 0));
}

std::int64_t __divmoddi4(std::int64_t dividend, std::int64_t divisor, std::int64_t* remainder) {
  std::uint64_t rest = 0;
  std::uint64_t quotient = divide(magnitude(dividend), magnitude(divisor), &rest);
  *remainder = with_sign(rest, dividend < 0);
  return with_sign(quotient, (dividend < 0) != (divisor < 0));
}

std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor) {
  std::uint64_t remainder = 0;
  divide(magnitude(dividend), magnitude(divisor), &remainder);
  return with_sign(remainder, dividend < 0);
}

} // extern "C"
