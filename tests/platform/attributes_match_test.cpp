/*
 * Checks, through a table of attribute and mask pairs, that a directory, hidden or system entry
 * matches when the mask grants the guarded bits it carries, and that a bit in the mask does not
 * demand one of the entry.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Attributes, MatchTheMaskByTheGuardedBits) {
  using namespace platform;
  struct Case {
    std::uint8_t attributes, mask;
    bool matches;
  };
  const Case cases[] = {
      {0, 0, true},
      {0, kAttrDirectory, true},
      {kAttrDirectory, kAttrDirectory, true},
      {kAttrDirectory | kAttrHidden, kAttrDirectory, false},
      {kAttrDirectory | kAttrSystem, kAttrDirectory, false},
      {kAttrSystem, kAttrAll, true},
      {kAttrHidden, 0, false},
      {kAttrVolume, 0, true}, // the label bit is not one of the guarded three
  };
  for (const auto& c : cases) {
    // The casts print the bytes as numbers; a std::uint8_t would stream as a character.
    EXPECT_EQ(attributes_match(c.attributes, c.mask), c.matches) << int(c.attributes) << " under " << int(c.mask);
  }
}

} // namespace
