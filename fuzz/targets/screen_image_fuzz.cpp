// A saved screen image of arbitrary bytes, read from a source in arbitrary
// chunks, and rectangles taken out of it.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "platform/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ImageFault;
using platform::ScreenCell;
using platform::ScreenImage;

// Bytes in chunks, counting what was taken, so that reading past what the
// header asks for shows.
class ChunkedSource final : public platform::ByteSource {
public:
  ChunkedSource(const std::string& data, std::size_t chunk, bool fail_at_end)
      : data_(data), chunk_(chunk), fail_at_end_(fail_at_end) {}
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (position_ == data_.size() && fail_at_end_) {
      return -1;
    }
    std::size_t count = std::min({size, chunk_, data_.size() - position_});
    std::copy_n(data_.data() + position_, count, buffer);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  std::size_t taken() const { return position_; }

private:
  const std::string& data_;
  std::size_t chunk_;
  bool fail_at_end_;
  std::size_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::size_t chunk = 1 + input.number(0xFFFF);
  bool fail_at_end = input.flag();
  std::optional<platform::ScreenSize> device;
  if (input.flag()) {
    device = platform::ScreenSize{static_cast<int>(input.number(600)), static_cast<int>(input.number(3000))};
  }
  int left = static_cast<int>(input.number(0x7FF)) - 2;
  int right = static_cast<int>(input.number(0x7FF)) - 2;
  int top = static_cast<int>(input.byte() % 32) - 2;
  int bottom = static_cast<int>(input.byte() % 32) - 2;
  // A header of four bytes, then the cells; the cell bytes repeat to make
  // large screens from small inputs.
  std::size_t room =
      input.flag() ? input.number(64) : std::size_t{platform::kScreenRows} * platform::kScreenColumnLimit;
  std::string header = input.take(4);
  std::size_t cell_bytes = input.number(0x3FFF) * 4;
  // The length the image is said to have: none, near its true one, or any.
  std::uint8_t length_kind = input.byte() % 3;
  std::size_t length_delta = length_kind == 1 ? input.number(0xFF) : 0;
  std::uint64_t length_any = length_kind == 2 ? input.number(0xFFFF) << 8U | input.byte() : 0;
  std::string pattern = input.rest();
  std::string image_bytes = header;
  for (std::size_t i = 0; i < cell_bytes && !pattern.empty(); ++i) {
    image_bytes += pattern[i % pattern.size()];
  }
  std::optional<std::uint64_t> length;
  if (length_kind == 1) {
    std::uint64_t near = image_bytes.size() + length_delta;
    length = near < 128 ? 0 : near - 128;
  } else if (length_kind == 2) {
    length = length_any;
  }

  auto image = std::make_unique<ScreenImage>();
  ChunkedSource source(image_bytes, chunk, fail_at_end);
  ImageFault fault = platform::read_screen_image(source, *image, device, length);

  if (image_bytes.size() < 4) {
    FUZZ_CHECK(fault == (fail_at_end ? ImageFault::kReadFailed : ImageFault::kNoHeader));
    return 0;
  }
  // A header byte holds a count below 255 as it is and any larger one as 255,
  // or, from older kernels, as its low byte.
  int rows = static_cast<unsigned char>(image_bytes[0]);
  int columns = static_cast<unsigned char>(image_bytes[1]);
  auto agrees = [](int count, int shown) {
    return count > 0 && (std::min(count, 255) == shown || count % 256 == shown);
  };
  bool rows_full = rows == 255;
  bool columns_full = columns == 255;
  if (device && agrees(device->rows, rows) && agrees(device->columns, columns)) {
    rows = device->rows;
    columns = device->columns;
  } else if (length && *length >= 4 && rows_full && columns_full) {
    // With both counts full, only a length of exactly 255 x 255 cells tells
    // them.
    if (*length - 4 != std::uint64_t{255} * 255 * 2) {
      FUZZ_CHECK(fault == ImageFault::kSizeUnknown);
      FUZZ_CHECK(source.taken() == 4);
      return 0;
    }
  } else if (length && *length >= 4 && (rows_full || columns_full)) {
    // The length tells the full count when it holds a whole number of the
    // other's rows or columns that a header byte could not have shown.
    std::uint64_t known = static_cast<std::uint64_t>(rows_full ? columns : rows);
    std::uint64_t line = known * 2;
    if (line > 0 && (*length - 4) % line == 0) {
      std::uint64_t told = (*length - 4) / line;
      if (255 <= told && told <= 32767) {
        (rows_full ? rows : columns) = static_cast<int>(told);
      }
    }
  }
  if (rows == 0 || columns == 0) {
    FUZZ_CHECK(fault == ImageFault::kEmptyScreen);
    FUZZ_CHECK(source.taken() == 4);
    return 0;
  }
  std::size_t expected = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * 2;
  std::size_t cells = image_bytes.size() - 4;
  // No more than one byte past the image is taken from the source.
  FUZZ_CHECK(source.taken() <= 4 + expected + 1);
  if (cells > expected) {
    FUZZ_CHECK(fault == ImageFault::kLong);
  } else if (fail_at_end) {
    FUZZ_CHECK(fault == ImageFault::kReadFailed);
  } else {
    FUZZ_CHECK(fault == (cells < expected ? ImageFault::kShort : ImageFault::kNone));
  }
  if (fault == ImageFault::kReadFailed || fault == ImageFault::kLong) {
    return 0;
  }

  // The kept part of the screen, cell by cell, as the bytes give it; cells
  // that the bytes do not reach are blank.
  FUZZ_CHECK(image->rows() == std::min(rows, platform::kScreenRows));
  FUZZ_CHECK(image->columns() == std::min(columns, platform::kScreenColumnLimit));
  for (int y = 1; y <= image->rows(); ++y) {
    for (int x = 1; x <= image->columns(); ++x) {
      std::size_t at =
          4 +
          (static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x - 1)) * 2;
      const ScreenCell& cell = image->at(x, y);
      ScreenCell want;
      if (at < image_bytes.size()) {
        want.character = static_cast<std::uint8_t>(image_bytes[at]);
      }
      if (at + 1 < image_bytes.size()) {
        want.attribute = static_cast<std::uint8_t>(image_bytes[at + 1]);
      }
      FUZZ_CHECK(cell.character == want.character && cell.attribute == want.attribute);
    }
  }

  // A rectangle is copied exactly when it lies inside the kept image and the
  // destination has room, and then holds those cells row by row.
  std::vector<ScreenCell> destination(room);
  bool inside =
      1 <= left && left <= right && right <= image->columns() && 1 <= top && top <= bottom && bottom <= image->rows();
  bool fits = inside && static_cast<std::size_t>(right - left + 1) * static_cast<std::size_t>(bottom - top + 1) <= room;
  bool copied = image->read_rectangle(left, top, right, bottom, destination);
  FUZZ_CHECK(copied == fits);
  if (copied) {
    std::size_t i = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x, ++i) {
        FUZZ_CHECK(destination[i].character == image->at(x, y).character &&
                   destination[i].attribute == image->at(x, y).attribute);
      }
    }
  }
  return 0;
}
