// Bit counts that an 80386 has no single instruction for on 64-bit values,
// and which the compiler calls by these names.

#include <cstdint>

extern "C" {

// Trailing zeros of a value that is not 0 (0 is undefined for the compiler too).
int __ctzdi2(std::uint64_t value) {
  auto low = static_cast<std::uint32_t>(value);
  if (low != 0) {
    return __builtin_ctz(low);
  }
  return 32 + __builtin_ctz(static_cast<std::uint32_t>(value >> 32));
}

} // extern "C"
