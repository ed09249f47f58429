#pragma once

#include "regions.h"

#include "platform/screen.h"
#include "platform/text_stream.h"

#include <array>
#include <cstdint>

namespace scrnsnap {

// The cells of one region, reused for every option: room for a whole
// 80 x 25 screen, more than the largest region needs.
using CaptureBuffer = std::array<platform::ScreenCell, 2000>;

// The printable ASCII form of a character code: the single horizontal line
// of the PC box-drawing set becomes a hyphen, printable ASCII stays, and
// everything else becomes a space.
constexpr char printable(std::uint8_t code) {
  if (code == 0xC4) {
    return '-';
  }
  if (code >= 0x20 && code <= 0x7E) {
    return static_cast<char>(code);
  }
  return ' ';
}

// Writes the region's block: its title, then one line per screen row of four
// spaces and the row's characters. A region that does not fit the screen
// still gives its lines, holding spaces.
void write_block(const ScreenRegion& region, const platform::ScreenCells& screen, CaptureBuffer& buffer,
                 platform::TextWriter& out);

} // namespace scrnsnap
