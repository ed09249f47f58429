#pragma once

#include <cstdint>

namespace platform {

// A packed file date: bits 15-9 year - 1980, bits 8-5 month, bits 4-0 day.
struct DosDate {
  std::uint16_t word = 0;

  int year() const { return 1980 + (word >> 9); }
  int month() const { return (word >> 5) & 0x0F; }
  int day() const { return word & 0x1F; }
};

// Packs a calendar date. Years the word cannot hold are clamped: before 1980
// gives 1 January 1980, after 2107 gives 31 December 2107.
DosDate make_dos_date(int year, int month, int day);

// Packed time: bits 15-11 hour, 10-5 minute, 4-0 seconds / 2.
std::uint16_t make_dos_time(int hour, int minute, int second);

} // namespace platform
