// MS-DOS side of screen.h: the text screen read cell by cell from the video buffer.
#include "platform/screen.h"

#include "runtime/dos_call.h"

namespace platform {

namespace {

constexpr std::uint16_t kMonochromeBuffer = 0xB000;
constexpr std::uint16_t kColourBuffer = 0xB800;
constexpr std::uint8_t kMonochromeMode = 7;
constexpr std::uint8_t kColourTextMode = 3;

constexpr bool is_text_mode(std::uint8_t mode) { return mode <= 3 || mode == kMonochromeMode; }

// The mode in force and its column count (INT 10h, 0Fh). Bit 7 of the mode
// only tells that the last mode set kept the screen's contents.
struct VideoMode {
  std::uint8_t mode = 0;
  int columns = 0;
};
VideoMode video_mode() {
  dos::Registers r;
  r.ax = 0x0F00;
  dos::video_call(r);
  return VideoMode{static_cast<std::uint8_t>(r.ax & 0x7F), r.ax >> 8};
}

// The PC's text screen, read cell by cell from display page 0 of the video
// buffer whatever page is shown: no copy of the screen is held, and a
// rectangle goes straight into the caller's cells.
class VideoScreen final : public ScreenSource, public ScreenCells {
public:
  // A graphics mode is left for colour text mode, which clears the screen,
  // so that what is read is text.
  const ScreenCells* take(ScreenFailure& /*failure*/) override {
    VideoMode found = video_mode();
    if (!is_text_mode(found.mode)) {
      dos::Registers r;
      r.ax = kColourTextMode;
      dos::video_call(r);
      found = video_mode();
    }
    columns_ = found.columns;
    segment_ = found.mode == kMonochromeMode ? kMonochromeBuffer : kColourBuffer;
    return this;
  }

private:
  // Every row a program reads is on the screen.
  ScreenSize extent() const override { return ScreenSize{kScreenRows, columns_}; }

  void copy_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const override {
    auto width = static_cast<std::size_t>(right - left + 1);
    std::size_t place = 0;
    for (int y = top; y <= bottom; ++y) {
      auto offset = static_cast<std::uint16_t>(((y - 1) * columns_ + (left - 1)) * 2);
      for (std::size_t x = 0; x < width; ++x, offset = static_cast<std::uint16_t>(offset + 2)) {
        std::uint16_t cell = dos::far_word(segment_, offset);
        destination[place++] = ScreenCell{static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8)};
      }
    }
  }

  int columns_ = 0;
  std::uint16_t segment_ = kColourBuffer;
};

} // namespace

// The video buffer is the screen; a saved image, which the other systems
// take in its place, would need a copy of the whole screen in memory.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the signature every backend shares
std::unique_ptr<ScreenSource> host_screen(std::optional<std::string> /*chosen*/) {
  return std::make_unique<VideoScreen>();
}

} // namespace platform
