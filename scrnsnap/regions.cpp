#include "regions.h"

#include <array>

namespace scrnsnap {

namespace {

// Indexed by option number. Blocks without a title of their own continue the
// block of the option before them on the same screen.
constexpr std::array<ScreenRegion, kRegionCount> kRegions{{
    {6, 8, 42, 8, "\nMain type of graph\n"},
    {6, 18, 42, 23, "\nSeries Override Graph types\n"},
    {6, 12, 50, 17, "\nGraph titles\n"},
    {6, 19, 50, 22, "\n"},
    {5, 5, 53, 10, "\nGraph Axes Scaling\n"},
    {5, 15, 53, 16, "\n"},
    {5, 18, 53, 19, ""},
    {5, 22, 53, 22, ""},
    {4, 10, 29, 10, "\nGrid and Frame lines\n"},
    {5, 11, 29, 11, ""},
    {6, 22, 21, 23, "\n"},
    {6, 5, 23, 5, "\nGraph layout for printing\n      "},
    {6, 7, 23, 8, ""},
    {6, 10, 23, 11, ""},
    {6, 19, 30, 19, ""},
    {6, 21, 30, 21, ""},
    {6, 23, 30, 23, ""},
    {6, 8, 40, 14, "\nSeries legends and labels\n"},
    {6, 18, 40, 23, "\n"},
    {5, 5, 26, 13, "\nFills and Markers\n"},
    {5, 16, 31, 23, "\n"},
    {6, 6, 30, 6, "\nPie graph options\n"},
    {4, 9, 45, 23, "\n"},
    {15, 2, 70, 2, "     Print device: "},
}};

} // namespace

const ScreenRegion* find_region(int option) {
  if (option < 0 || option >= kRegionCount) {
    return nullptr;
  }
  return &kRegions[static_cast<std::size_t>(option)];
}

} // namespace scrnsnap
