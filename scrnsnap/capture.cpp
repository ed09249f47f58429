/*
 * Turns one screen region into text: its cells are read in a single call, then written row by row
 * through printable().
 */
#include "capture.h"

#include <string_view>

namespace scrnsnap {

namespace {
constexpr std::string_view kRowPrefix = "    ";
}

void write_block(const ScreenRegion& region, const platform::ScreenCells& screen, CaptureBuffer& buffer,
                 platform::TextWriter& out) {
  out.write(region.title);
  bool read = screen.read_rectangle(region.left, region.top, region.right, region.bottom, buffer);
  auto width = static_cast<std::size_t>(region.width());

  // One row line at a time, built whole and handed to the stream in one piece.
  char line[kRowPrefix.size() + std::tuple_size_v<CaptureBuffer> + 1];
  // Copied once, since each row overwrites only what follows the prefix.
  kRowPrefix.copy(line, kRowPrefix.size());
  for (std::size_t row = 0; row < static_cast<std::size_t>(region.height()); ++row) {
    char* place = line + kRowPrefix.size();
    // Cells lie row after row without gaps: at width 37, row 2 starts at index 74.
    for (std::size_t column = 0; column < width; ++column) {
      *place++ = read ? printable(buffer[row * width + column].character) : ' ';
    }
    *place++ = '\n';
    out.write(std::string_view(line, static_cast<std::size_t>(place - line)));
  }
}

} // namespace scrnsnap
