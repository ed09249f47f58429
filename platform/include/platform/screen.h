#pragma once

#include "platform/byte_stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// One cell of the text screen: the glyph code of the console font (for the
// standard font the PC character set) and its colour attribute.
struct ScreenCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
};

// The rows a program may read, whatever the console shows.
inline constexpr int kScreenRows = 25;
// Cells kept of each row; a console wider than this keeps its left part.
inline constexpr int kScreenColumnLimit = 1024;

struct ScreenSize {
  int rows = 0;
  int columns = 0;
};

// The cells of a text screen as a program reads them: a rectangle at a time.
class ScreenCells {
public:
  virtual ~ScreenCells() = default;
  // Copies the rectangle from column `left` to `right` and row `top` to
  // `bottom` (counted from 1, both ends included) into `destination`, row by
  // row, packed without gaps. Fails and copies nothing unless
  // 1 <= left <= right <= columns and 1 <= top <= bottom <= 25, the bottom row
  // is on the screen, and the destination has room for every cell.
  bool read_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const;

private:
  // The rows and columns of the screen.
  virtual ScreenSize extent() const = 0;
  // Copies a rectangle that read_rectangle has found on the screen into a
  // destination that it has found room enough.
  virtual void copy_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const = 0;
};

// A copy of the top of the text screen, taken once and read many times.
// Its storage is fixed: 25 rows of at most 1024 cells.
class ScreenImage final : public ScreenCells {
public:
  // Blank cells for a screen of `rows` x `columns`; only the top 25 rows and
  // the left 1024 columns are kept.
  void reset(int rows, int columns);
  // Every cell a space, as a screen that cannot be shown as text reads.
  void blank();

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The cell in column x and row y, both counted from 1 and inside the image.
  ScreenCell& at(int x, int y) { return cells_[index(x, y)]; }
  const ScreenCell& at(int x, int y) const { return cells_[index(x, y)]; }

private:
  ScreenSize extent() const override { return ScreenSize{rows_, columns_}; }
  void copy_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const override;

  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(x - 1);
  }

  int rows_ = 0;
  int columns_ = 0;
  std::array<ScreenCell, static_cast<std::size_t>(kScreenRows) * kScreenColumnLimit> cells_{};
};

// Why an image in the console's memory layout could not be taken.
enum class ImageFault {
  kNone,
  kReadFailed,  // the source reported an error
  kNoHeader,    // fewer than the 4 header bytes
  kEmptyScreen, // the header gives no rows or no columns
  kShort,       // fewer cells than the header gives
  kLong,        // more bytes than the header gives
  kSizeUnknown, // rows and columns both past what the header can hold, and nothing tells them
};

// Reads an image in the layout of the console's memory device: 4 header
// bytes (rows, columns, cursor column, cursor row), then row by row a
// character byte and an attribute byte per cell. The header holds each count
// in one byte, and a count past it shows there as 255 (as its low byte on
// older kernels). Such a count is taken from `window`, the size that the
// console's terminal reports, when it agrees with the header, else from
// `length`, the bytes of the whole image, together with the other count.
ImageFault read_screen_image(ByteSource& source, ScreenImage& image, std::optional<ScreenSize> window = {},
                             std::optional<std::uint64_t> length = {});

// The words for a fault of the image's form; empty for kNone and kReadFailed,
// whose words come from the system.
std::string_view describe(ImageFault fault);

// Which screen could not be read, and why.
struct ScreenFailure {
  std::string screen;
  std::string reason;
};

// Where a program's screen comes from: the console in a run, memory in tests.
class ScreenSource {
public:
  virtual ~ScreenSource() = default;
  // Takes the screen, once per run: the cells that every rectangle is then
  // read from, held by the source. Null when the screen cannot be read at
  // all, with `failure` naming the screen and the cause.
  virtual const ScreenCells* take(ScreenFailure& failure) = 0;
};

// A source whose screen is read whole, as a console's memory or a saved
// image is: taking it copies every cell into an image that the source holds.
// Where the screen lies in the program's reach, as a video buffer does, a
// source reads its rectangles straight from it and holds no image.
class ImageScreenSource : public ScreenSource {
public:
  const ScreenCells* take(ScreenFailure& failure) final;
  // Takes the whole screen into `image`. False when the screen cannot be
  // read at all, with `failure` naming the screen and the cause.
  virtual bool read(ScreenImage& image, ScreenFailure& failure) = 0;

private:
  std::unique_ptr<ScreenImage> image_;
};

// The console's screen. `chosen`, when given, names a console memory device
// or an image saved from one; otherwise the screen is the virtual console of
// the controlling terminal, or the console on display when the terminal is
// none. A console in graphics mode is left to its owner and reads as spaces.
std::unique_ptr<ScreenSource> host_screen(std::optional<std::string> chosen);

} // namespace platform
