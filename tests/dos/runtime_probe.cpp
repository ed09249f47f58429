// RUNTIME.EXE: the pieces of the DOS run time that the compiler calls on its
// own, checked against known results where a wrong one would pass unseen:
// 64-bit division and remainder, 64-bit bit counts, the memory functions on overlapping and
// odd-sized ranges, a static constructor, and a static destructor run by
// the exit. Each check that fails writes its line; the destructor's line
// comes last, after main has returned.

#include "runtime.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

void say(std::string_view line) { platform::dos::write_handle(1, line.data(), line.size()); }

struct AtExit {
  AtExit() : constructed(true) {}
  ~AtExit() { say("static destructor ran\r\n"); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;
  bool constructed;
};
AtExit at_exit;

// Volatile, so the compiler cannot fold the divisions away.
struct Division {
  std::uint64_t dividend;
  std::uint64_t divisor;
  std::uint64_t quotient;
  std::uint64_t remainder;
};
volatile Division divisions[] = {
    {0, 7, 0, 0},
    {123456789012345ULL, 1000, 123456789012ULL, 345},
    {0xFFFFFFFFFFFFFFFFULL, 1, 0xFFFFFFFFFFFFFFFFULL, 0},
    {0xFFFFFFFFFFFFFFFFULL, 0x100000000ULL, 0xFFFFFFFFULL, 0xFFFFFFFFULL},
    {0x123456789ABCDEF0ULL, 0x0FEDCBA987ULL, 0x1249249ULL, 0x246FE8971ULL},
    {5, 0xFFFFFFFFFFFFFFFFULL, 0, 5},
};

struct SignedDivision {
  std::int64_t dividend;
  std::int64_t divisor;
  std::int64_t quotient;
  std::int64_t remainder;
};
volatile SignedDivision signed_divisions[] = {
    {-7, 2, -3, -1},
    {7, -2, -3, 1},
    {-7, -2, 3, -1},
    {-9000000000LL, 1000, -9000000, 0},
    {9000000001LL, -3000000000LL, -3, 1},
};

bool divisions_hold() {
  bool all = true;
  for (const volatile Division& d : divisions) {
    std::uint64_t a = d.dividend;
    std::uint64_t b = d.divisor;
    all = all && a / b == d.quotient && a % b == d.remainder;
  }
  for (const volatile SignedDivision& d : signed_divisions) {
    std::int64_t a = d.dividend;
    std::int64_t b = d.divisor;
    all = all && a / b == d.quotient && a % b == d.remainder;
  }
  return all;
}

volatile std::uint64_t bit_values[] = {1, 0x80000000ULL, 0x100000000ULL, 0x8000000000000000ULL, 0x30ULL << 40};
const int kTrailingZeros[] = {0, 31, 32, 63, 44};

bool bit_counts_hold() {
  bool all = true;
  for (std::size_t i = 0; i < std::size(kTrailingZeros); ++i) {
    all = all && std::countr_zero(static_cast<std::uint64_t>(bit_values[i])) == kTrailingZeros[i];
  }
  return all;
}

bool memory_functions_hold() {
  char text[32] = "0123456789abcdefghij";
  // Overlapping both ways, by odd amounts.
  std::memmove(text + 3, text, 10);
  bool all = std::memcmp(text, "0120123456789defghij", 20) == 0;
  std::memmove(text, text + 5, 9);
  all = all && std::memcmp(text, "23456789d6789defghij", 20) == 0;
  std::memset(text + 1, 'x', 5);
  all = all && std::memcmp(text, "2xxxxx89d6789defghij", 20) == 0;
  char copy[32] = {};
  std::memcpy(copy, text, 21);
  all = all && std::memcmp(copy, text, 21) == 0 && std::memcmp("abc", "abd", 3) < 0 && std::memcmp("b", "a", 1) > 0;
  all = all && std::strlen(text) == 20 && std::strlen("") == 0;
  all = all && std::memchr(text, 'd', 21) == text + 8 && std::memchr(text, 'Q', 21) == nullptr;
  return all;
}

} // namespace

int main(int /*argc*/, char** /*argv*/) {
  say(at_exit.constructed ? "static constructor ran\r\n" : "static constructor missing\r\n");
  say(divisions_hold() ? "64-bit division holds\r\n" : "64-bit division wrong\r\n");
  say(memory_functions_hold() ? "memory functions hold\r\n" : "memory functions wrong\r\n");
  say(bit_counts_hold() ? "64-bit bit counts hold\r\n" : "64-bit bit counts wrong\r\n");
  return 0;
}
