#include "platform/screen.h"

#include <algorithm>
#include <cstdint>

namespace platform {

void ScreenImage::reset(int rows, int columns) {
  rows_ = std::clamp(rows, 0, kScreenRows);
  columns_ = std::clamp(columns, 0, kScreenColumnLimit);
  std::fill_n(cells_.begin(), static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), ScreenCell{});
}

void ScreenImage::blank() {
  std::size_t count = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
  for (std::size_t i = 0; i < count; ++i) {
    cells_[i].character = ' ';
  }
}

bool ScreenImage::read_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const {
  if (left < 1 || left > right || right > columns_ || top < 1 || top > bottom || bottom > kScreenRows ||
      bottom > rows_) {
    return false;
  }
  auto width = static_cast<std::size_t>(right - left + 1);
  auto height = static_cast<std::size_t>(bottom - top + 1);
  if (destination.size() < width * height) {
    return false;
  }
  auto place = destination.begin();
  for (int y = top; y <= bottom; ++y) {
    place = std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(left, y)), width, place);
  }
  return true;
}

namespace {

// Fills `buffer` from the source until it is full or the data end: the count
// read, or -1 on an error.
std::ptrdiff_t read_fully(ByteSource& source, unsigned char* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    std::ptrdiff_t count = source.read(reinterpret_cast<char*>(buffer) + filled, size - filled);
    if (count < 0) {
      return -1;
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  return static_cast<std::ptrdiff_t>(filled);
}

} // namespace

ImageFault read_screen_image(ByteSource& source, ScreenImage& image, std::optional<ScreenSize> device_size) {
  unsigned char header[4];
  std::ptrdiff_t got = read_fully(source, header, sizeof header);
  if (got < 0) {
    return ImageFault::kReadFailed;
  }
  if (got < static_cast<std::ptrdiff_t>(sizeof header)) {
    return ImageFault::kNoHeader;
  }
  int rows = header[0];
  int columns = header[1];
  // A console wider than 255 columns keeps only the low byte of its width in
  // the header; the size it reports for itself tells the whole count.
  if (device_size && device_size->rows % 256 == rows && device_size->columns % 256 == columns) {
    rows = device_size->rows;
    columns = device_size->columns;
  }
  if (rows == 0 || columns == 0) {
    return ImageFault::kEmptyScreen;
  }
  image.reset(rows, columns);

  const std::uint64_t expected = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) * 2;
  const auto row_bytes = static_cast<std::uint64_t>(columns) * 2;
  const auto kept_rows = static_cast<std::uint64_t>(image.rows());
  const auto kept_bytes = static_cast<std::uint64_t>(image.columns()) * 2;
  std::uint64_t position = 0;
  unsigned char block[16 * 1024];
  while (true) {
    // One byte more than the cells is asked for, so a longer image shows
    // itself without the rest of an endless source being read.
    std::uint64_t wanted = std::min<std::uint64_t>(sizeof block, expected - position + 1);
    std::ptrdiff_t count = source.read(reinterpret_cast<char*>(block), static_cast<std::size_t>(wanted));
    if (count < 0) {
      return ImageFault::kReadFailed;
    }
    if (count == 0) {
      break;
    }
    for (std::ptrdiff_t i = 0; i < count; ++i, ++position) {
      std::uint64_t row = position / row_bytes;
      std::uint64_t offset = position % row_bytes;
      if (row >= kept_rows || offset >= kept_bytes || position >= expected) {
        continue;
      }
      ScreenCell& cell = image.at(static_cast<int>(offset / 2) + 1, static_cast<int>(row) + 1);
      (offset % 2 == 0 ? cell.character : cell.attribute) = block[i];
    }
    if (position > expected) {
      return ImageFault::kLong;
    }
  }
  return position < expected ? ImageFault::kShort : ImageFault::kNone;
}

std::string_view describe(ImageFault fault) {
  switch (fault) {
  case ImageFault::kNoHeader:
    return "too short for a screen header";
  case ImageFault::kEmptyScreen:
    return "the header gives no rows or no columns";
  case ImageFault::kShort:
    return "shorter than its header says";
  case ImageFault::kLong:
    return "longer than its header says";
  case ImageFault::kNone:
  case ImageFault::kReadFailed:
    break;
  }
  return {};
}

} // namespace platform
