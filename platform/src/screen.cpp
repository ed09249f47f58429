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

bool ScreenCells::read_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const {
  const ScreenSize size = extent();
  if (left < 1 || left > right || right > size.columns || top < 1 || top > bottom || bottom > kScreenRows ||
      bottom > size.rows) {
    return false;
  }
  auto width = static_cast<std::size_t>(right - left + 1);
  auto height = static_cast<std::size_t>(bottom - top + 1);
  if (destination.size() < width * height) {
    return false;
  }
  copy_rectangle(left, top, right, bottom, destination);
  return true;
}

void ScreenImage::copy_rectangle(int left, int top, int right, int bottom, std::span<ScreenCell> destination) const {
  auto width = static_cast<std::size_t>(right - left + 1);
  auto place = destination.begin();
  for (int y = top; y <= bottom; ++y) {
    place = std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(left, y)), width, place);
  }
}

const ScreenCells* ImageScreenSource::take(ScreenFailure& failure) {
  image_ = std::make_unique<ScreenImage>();
  if (!read(*image_, failure)) {
    return nullptr;
  }
  return image_.get();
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

// The most that a header byte counts; any count from it on shows as it.
constexpr int kFullByte = 255;
// The largest count a console has; a length that gives more is no screen's.
constexpr std::uint64_t kCountLimit = 32767;
constexpr std::uint64_t kHeaderSize = 4;

// Whether a console's count shows in its header byte as `shown`: as 255 from
// 255 on, or, as older kernels write it, as its low byte.
bool shows_as(int count, int shown) {
  return count > 0 && (count % 256 == shown || (shown == kFullByte && count >= kFullByte));
}

// The size of a screen whose header shows `shown`; none when both counts are
// past the header and nothing else tells them.
std::optional<ScreenSize> true_size(ScreenSize shown, std::optional<ScreenSize> window,
                                    std::optional<std::uint64_t> length) {
  if (window && shows_as(window->rows, shown.rows) && shows_as(window->columns, shown.columns)) {
    return *window;
  }
  bool rows_full = shown.rows == kFullByte;
  bool columns_full = shown.columns == kFullByte;
  if (!length || *length < kHeaderSize || (!rows_full && !columns_full)) {
    return shown;
  }
  const std::uint64_t cell_bytes = *length - kHeaderSize;
  if (rows_full && columns_full) {
    if (cell_bytes == static_cast<std::uint64_t>(kFullByte) * kFullByte * 2) {
      return shown;
    }
    return std::nullopt;
  }
  // One count is whole, so the length tells the other; a length that gives no
  // whole number past the header's leaves the header to show the fault.
  const auto known = static_cast<std::uint64_t>(rows_full ? shown.columns : shown.rows);
  if (known == 0 || cell_bytes % (known * 2) != 0) {
    return shown;
  }
  std::uint64_t other = cell_bytes / (known * 2);
  if (other < kFullByte || other > kCountLimit) {
    return shown;
  }
  ScreenSize size = shown;
  (rows_full ? size.rows : size.columns) = static_cast<int>(other);
  return size;
}

} // namespace

ImageFault read_screen_image(ByteSource& source, ScreenImage& image, std::optional<ScreenSize> window,
                             std::optional<std::uint64_t> length) {
  unsigned char header[kHeaderSize];
  std::ptrdiff_t got = read_fully(source, header, sizeof header);
  if (got < 0) {
    return ImageFault::kReadFailed;
  }
  if (got < static_cast<std::ptrdiff_t>(sizeof header)) {
    return ImageFault::kNoHeader;
  }
  std::optional<ScreenSize> size = true_size(ScreenSize{header[0], header[1]}, window, length);
  if (!size) {
    return ImageFault::kSizeUnknown;
  }
  const int rows = size->rows;
  const int columns = size->columns;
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
  case ImageFault::kSizeUnknown:
    return "more rows and columns than its header can tell";
  case ImageFault::kNone:
  case ImageFault::kReadFailed:
    break;
  }
  return {};
}

} // namespace platform
