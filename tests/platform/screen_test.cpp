/*
 * Fills a screen image from a byte stream, copies rectangles out of it and blanks it. The test
 * images carry their own coordinates, column as character and row as attribute, so a misplaced
 * cell gives itself away. The reader takes a four-byte header and then two bytes per cell; the
 * tests vary what the header, a reported size and the data's length say about the row width.
 * Coordinates start at 1, and rows past 25 are dropped.
 */
#include "platform/screen.h"

#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ImageFault;
using platform::ScreenCell;
using platform::ScreenImage;

// A screen whose cell in column x, row y holds character x and attribute y.
ScreenImage numbered(int rows, int columns) {
  ScreenImage image;
  image.reset(rows, columns);
  // The bounds come from the image, not from the arguments, because fewer rows may be kept than
  // were asked for: of 48 rows, row 26 cannot be read back.
  for (int y = 1; y <= image.rows(); ++y) {
    for (int x = 1; x <= image.columns(); ++x) {
      image.at(x, y) = ScreenCell{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
    }
  }
  return image;
}

struct RectangleCase {
  const char* shows;
  int rows, columns;
  int left, top, right, bottom;
  bool fits;
};

TEST(ScreenImage, RectangleReadFitsOnlyInsideTheScreen) {
  // Both corners belong to the rectangle, which fits when 1 <= left <= right <= columns and 1 <=
  // top <= bottom <= rows kept. One that reaches too far is refused, not clipped.
  const RectangleCase cases[] = {
      {"the whole screen", 25, 80, 1, 1, 80, 25, true},
      {"one cell in the corner", 25, 80, 80, 25, 80, 25, true},
      {"column 0", 25, 80, 0, 1, 5, 1, false},
      {"row 0", 25, 80, 1, 0, 5, 1, false},
      {"left past right", 25, 80, 6, 1, 5, 1, false},
      {"top below bottom", 25, 80, 1, 6, 1, 5, false},
      {"one column too far", 25, 80, 1, 1, 81, 1, false},
      {"right on column 40 of 40", 25, 40, 6, 8, 40, 14, true},
      {"column 41 of 40", 25, 40, 6, 8, 41, 8, false},
      {"row 26 of a taller screen", 48, 128, 1, 26, 1, 26, false},
      {"row 25 of a taller screen", 48, 128, 1, 25, 128, 25, true},
      {"row 10 of 10", 10, 80, 4, 10, 29, 10, true},
      {"row 11 of 10", 10, 80, 5, 11, 29, 11, false},
  };
  for (const RectangleCase& c : cases) {
    ScreenImage image = numbered(c.rows, c.columns);
    // 2000 cells hold the largest rectangle of the table, 80 x 25. The filler 0xEE is 238, past
    // the highest column of 128, so it cannot pass for a copied character.
    std::vector<ScreenCell> destination(2000, ScreenCell{0xEE, 0xEE});
    EXPECT_EQ(image.read_rectangle(c.left, c.top, c.right, c.bottom, destination), c.fits) << c.shows;
    if (!c.fits) {
      EXPECT_EQ(destination[0].character, 0xEE) << c.shows << ": a failed read copies nothing";
    }
  }
}

TEST(ScreenImage, RectangleReadPacksRowsTopToBottom) {
  ScreenImage image = numbered(25, 80);
  std::vector<ScreenCell> destination(6);
  ASSERT_TRUE(image.read_rectangle(78, 24, 80, 25, destination));
  // Three columns by two rows fill the six cells without gaps: the second row starts at index 3,
  // not a screen width further on.
  const std::uint8_t expected[][2] = {{78, 24}, {79, 24}, {80, 24}, {78, 25}, {79, 25}, {80, 25}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(destination[i].character, expected[i][0]) << i;
    EXPECT_EQ(destination[i].attribute, expected[i][1]) << i;
  }
  std::vector<ScreenCell> too_small(5);
  EXPECT_FALSE(image.read_rectangle(78, 24, 80, 25, too_small));
}

// The bytes of an image: header, then character and attribute per cell,
// the character being the column and the attribute the row.
std::string image_bytes(int rows, int columns, int header_rows, int header_columns) {
  // The header's counts are passed apart from the real size so that a test can make them disagree.
  // Two zero bytes complete the header, and the cells start at offset 4.
  std::string data{static_cast<char>(header_rows), static_cast<char>(header_columns), 0, 0};
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      // Columns past 255 keep their low byte: column 300 is stored as 44.
      data += static_cast<char>(x & 0xFF);
      data += static_cast<char>(y);
    }
  }
  return data;
}

TEST(ScreenImageRead, TakesTheCellsWhateverTheSourceHandsOutAtOnce) {
  // Chunks of 1 and 3 bytes split the header and the two-byte cells between reads, so the reader
  // has to join the pieces.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    platform_testing::MemorySource source(image_bytes(30, 100, 30, 100), chunk);
    ScreenImage image;
    ASSERT_EQ(platform::read_screen_image(source, image), ImageFault::kNone) << chunk;
    EXPECT_EQ(image.rows(), 25) << "rows past 25 are not kept";
    EXPECT_EQ(image.columns(), 100);
    EXPECT_EQ(image.at(1, 1).character, 1);
    EXPECT_EQ(image.at(100, 25).character, 100);
    EXPECT_EQ(image.at(100, 25).attribute, 25);
  }
}

TEST(ScreenImageRead, AReadErrorIsNotAnEndOfData) {
  // The image needs 4 + 25 * 80 * 2 = 4004 bytes, and the source fails after 1000. The second
  // source fails after one byte of the header.
  platform_testing::MemorySource source(image_bytes(25, 80, 25, 80), 512, 1000);
  ScreenImage image;
  EXPECT_EQ(platform::read_screen_image(source, image), ImageFault::kReadFailed);
  platform_testing::MemorySource in_header("\x19", 1, 1);
  EXPECT_EQ(platform::read_screen_image(in_header, image), ImageFault::kReadFailed);
}

// On older kernels a console wider than 255 columns has only the low byte of
// its width in the header; the size the device reports completes it when the
// two agree.
TEST(ScreenImageRead, DeviceSizeCompletesACountPastOneByte) {
  // 480 is 256 + 224, so the header shows 224. A device width of 480 has that low byte and is
  // taken; 470 leaves 214 and is not. By the header alone the image ends at 11204 bytes, and the
  // 24004 given are too many.
  std::string data = image_bytes(25, 480, 25, 480 % 256);
  {
    platform_testing::MemorySource source(data);
    ScreenImage image;
    ASSERT_EQ(platform::read_screen_image(source, image, platform::ScreenSize{25, 480}), ImageFault::kNone);
    EXPECT_EQ(image.columns(), 480);
    EXPECT_EQ(image.at(300, 7).character, 300 & 0xFF);
    EXPECT_EQ(image.at(300, 7).attribute, 7);
  }
  {
    platform_testing::MemorySource source(data);
    ScreenImage image;
    EXPECT_EQ(platform::read_screen_image(source, image), ImageFault::kLong) << "no device size: header alone";
  }
  {
    platform_testing::MemorySource source(data);
    ScreenImage image;
    EXPECT_EQ(platform::read_screen_image(source, image, platform::ScreenSize{25, 470}), ImageFault::kLong)
        << "a size that disagrees with the header is not taken";
  }
}

// A source that never ends, as a device that is no screen may be.
class Endless final : public platform::ByteSource {
public:
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    // With 25 in all bytes, the header reads as 25 rows of 25 columns.
    std::fill_n(buffer, size, '\x19');
    bytes_read += size;
    return static_cast<std::ptrdiff_t>(size);
  }
  std::size_t bytes_read = 0;
};

TEST(ScreenImageRead, AnEndlessSourceIsReadOnlyPastItsHeader) {
  Endless source;
  ScreenImage image;
  EXPECT_EQ(platform::read_screen_image(source, image), ImageFault::kLong);
  // Header, 625 cells of two bytes and one byte more, 1255 in all: the last one tells that the
  // data goes on. The source counts what it is asked for, so a reader requesting a larger block
  // would fail here.
  EXPECT_EQ(source.bytes_read, 4u + 25u * 25u * 2u + 1u);
}

TEST(ScreenImage, BlankKeepsTheSizeAndTheAttributes) {
  ScreenImage image = numbered(25, 40);
  image.blank();
  EXPECT_EQ(image.columns(), 40);
  EXPECT_EQ(image.at(40, 25).character, ' ');
  EXPECT_EQ(image.at(40, 25).attribute, 25);
}

} // namespace

// From 255 on, a count shows in the header as 255; the size is then told by
// the console's window, when it agrees with the header, or by the image's
// length together with the other count.
TEST(ScreenImageRead, ACountPastTheHeaderIsToldByTheWindowOrTheLength) {
  using platform::ScreenSize;
  struct Case {
    const char* shows;
    int rows, columns;               // of the image
    int header_rows, header_columns; // as the header shows them
    std::optional<ScreenSize> window;
    bool length_known;
    std::size_t extra_bytes;
    ImageFault fault;
  };
  // With one count below 255, the length gives the other: 15004 bytes less the header, over 25
  // rows of two-byte cells, is 300 columns. One extra byte leaves no whole number, and a result of
  // 200 contradicts a header that says 255. When both counts show 255, the length settles 255 x
  // 255, but 300 x 300 needs the window.
  const Case cases[] = {
      {"300 columns told by the length", 25, 300, 25, 255, {}, true, 0, ImageFault::kNone},
      {"511 columns told by the length", 25, 511, 25, 255, {}, true, 0, ImageFault::kNone},
      {"300 columns told by the window", 25, 300, 25, 255, ScreenSize{25, 300}, false, 0, ImageFault::kNone},
      {"a window that disagrees leaves it to the length", 25, 300, 25, 255, ScreenSize{25, 200}, true, 0,
       ImageFault::kNone},
      {"exactly 255 columns", 25, 255, 25, 255, {}, true, 0, ImageFault::kNone},
      {"300 rows told by the length", 300, 100, 255, 100, {}, true, 0, ImageFault::kNone},
      {"300 x 300 told by the window", 300, 300, 255, 255, ScreenSize{300, 300}, true, 0, ImageFault::kNone},
      {"exactly 255 x 255", 255, 255, 255, 255, {}, true, 0, ImageFault::kNone},
      {"300 x 300 with nothing but the length", 300, 300, 255, 255, {}, true, 0, ImageFault::kSizeUnknown},
      {"neither window nor length: the header's 255 stands", 25, 300, 25, 255, {}, false, 0, ImageFault::kLong},
      {"a length of no whole number of rows", 25, 300, 25, 255, {}, true, 1, ImageFault::kLong},
      {"a length that gives fewer than 255 columns", 25, 200, 25, 255, {}, true, 0, ImageFault::kShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    std::string data =
        image_bytes(c.rows, c.columns, c.header_rows, c.header_columns) + std::string(c.extra_bytes, 'x');
    platform_testing::MemorySource source(data, 4096);
    auto image = std::make_unique<ScreenImage>();
    // Left empty, it says that the length is unknown, which is not a length of zero. When given,
    // it includes the header and the extra bytes.
    std::optional<std::uint64_t> length;
    if (c.length_known) {
      length = data.size();
    }
    ASSERT_EQ(platform::read_screen_image(source, *image, c.window, length), c.fault);
    if (c.fault != ImageFault::kNone) {
      continue;
    }
    EXPECT_EQ(image->columns(), c.columns);
    EXPECT_EQ(image->rows(), std::min(c.rows, 25));
    // The last kept cell lies where the true row length puts it.
    EXPECT_EQ(image->at(c.columns, image->rows()).character, c.columns & 0xFF);
    EXPECT_EQ(image->at(c.columns, image->rows()).attribute, image->rows());
    // Row 2 starts right after the true width: if 300 columns were taken as 255, this cell would
    // hold column 256, stored as 0.
    EXPECT_EQ(image->at(1, 2).character, 1);
    EXPECT_EQ(image->at(1, 2).attribute, 2);
  }
}
