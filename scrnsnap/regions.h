#pragma once

#include <cstdint>
#include <string_view>

namespace scrnsnap {

// A rectangle of the graph-definition screens and the title written ahead of
// its rows. Columns and rows count from 1; right and bottom are included.
struct ScreenRegion {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
  std::string_view title;

  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

inline constexpr int kRegionCount = 24;

// The region of an option number, or null for a number that has none.
const ScreenRegion* find_region(int option);

} // namespace scrnsnap
