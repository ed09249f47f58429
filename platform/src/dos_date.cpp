/*
 * Packs dates and times into 16-bit DOS words; a year outside 1980 to 2107 becomes the nearest
 * edge date.
 */
#include "platform/dos_date.h"

namespace platform {

DosDate make_dos_date(int year, int month, int day) {
  if (year < 1980) {
    year = 1980;
    month = 1;
    day = 1;
  } else if (year > 2107) {
    year = 2107;
    month = 12;
    day = 31;
  }
  auto word = static_cast<unsigned>(((year - 1980) << 9) | ((month & 0x0F) << 5) | (day & 0x1F));
  return DosDate{static_cast<std::uint16_t>(word)};
}

std::uint16_t make_dos_time(int hour, int minute, int second) {
  // Five bits hold two-second units, so 59 is stored as 29 and the odd second is lost.
  auto word = static_cast<unsigned>(((hour & 0x1F) << 11) | ((minute & 0x3F) << 5) | ((second / 2) & 0x1F));
  return static_cast<std::uint16_t>(word);
}

} // namespace platform
