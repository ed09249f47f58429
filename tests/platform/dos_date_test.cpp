/*
 * Checks that a year outside 1980..2107 gives the first or last day of that range, not just the
 * nearest year, and that dates and times pack into their words.
 */
#include "platform/dos_date.h"

#include <gtest/gtest.h>

namespace {

TEST(DosDate, PacksAndClampsToTheYearsTheWordHolds) {
  struct Case {
    int year, month, day;
    int want_year, want_month, want_day;
  };
  const Case cases[] = {
      {1992, 6, 18, 1992, 6, 18}, {1980, 1, 1, 1980, 1, 1},   {2107, 12, 31, 2107, 12, 31}, {1970, 7, 4, 1980, 1, 1},
      {1979, 12, 31, 1980, 1, 1}, {2108, 1, 1, 2107, 12, 31}, {2010, 3, 9, 2010, 3, 9},     {3000, 6, 6, 2107, 12, 31},
  };
  for (const auto& c : cases) {
    platform::DosDate date = platform::make_dos_date(c.year, c.month, c.day);
    EXPECT_EQ(date.year(), c.want_year) << c.year;
    EXPECT_EQ(date.month(), c.want_month) << c.year;
    EXPECT_EQ(date.day(), c.want_day) << c.year;
  }
  // Years count from 1980, so 1992 is stored as 12; seconds are halved, so 58 becomes 29.
  EXPECT_EQ(platform::make_dos_date(1992, 6, 18).word, (12 << 9) | (6 << 5) | 18);
  EXPECT_EQ(platform::make_dos_time(23, 59, 58), (23 << 11) | (59 << 5) | 29);
}

} // namespace
