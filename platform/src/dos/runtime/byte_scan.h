#pragma once

// The first place of a byte in a block, by the processor's string scan,
// inline where a caller looks up a few bytes often enough that a call to
// memchr costs more than the scan. It is 16-bit code.

#include <cstddef>

namespace platform::dos {

// The first `value` in the `size` bytes at `data`, or null.
inline const unsigned char* scan_for_byte(const void* data, unsigned char value, std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  const auto* next = static_cast<const unsigned char*>(data);
  bool found = false;
  asm volatile("addr32 repne scasb" : "=@ccz"(found), "+D"(next), "+c"(size) : "a"(value) : "memory");
  return found ? next - 1 : nullptr;
}

} // namespace platform::dos
