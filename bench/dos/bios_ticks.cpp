// TICKS.EXE: writes its argument and the BIOS tick count (the timer's
// interrupts since midnight, about 18.2 a second, at 0040:006C) as one line
// on standard output:  TICKS LABEL  gives  "LABEL 1234567". A batch file
// calls it between the runs it times; the time the shell and the loading of
// a program take does not count in DOSBox, where both run as host code.
#include "args.h"
#include "handle_io.h"
#include "runtime/dos_call.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

std::uint32_t bios_ticks() {
  // The timer's interrupt may change the count between the two halves.
  while (true) {
    std::uint16_t high = platform::dos::far_word(0x40, 0x6E);
    std::uint16_t low = platform::dos::far_word(0x40, 0x6C);
    if (platform::dos::far_word(0x40, 0x6E) == high) {
      return (std::uint32_t{high} << 16) | low;
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  std::uint32_t ticks = bios_ticks();
  std::array<char, 16> digits{};
  std::size_t at = digits.size();
  digits[--at] = '\n';
  digits[--at] = '\r';
  do {
    digits[--at] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  for (const std::string& label : platform::process_arguments(argc, argv)) {
    if (!platform::dos::write_fully(platform::dos::kStandardOutput, label.data(), label.size()) ||
        !platform::dos::write_fully(platform::dos::kStandardOutput, " ", 1)) {
      return 1;
    }
  }
  return platform::dos::write_fully(platform::dos::kStandardOutput, digits.data() + at, digits.size() - at) ? 0 : 1;
}
