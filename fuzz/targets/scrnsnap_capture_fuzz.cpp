// The whole capture on arbitrary screen images and option lists. With a
// screen that reads, every option of a region gives its block (the title,
// then one line per row of four spaces and the row's printable characters,
// each ending in CR LF) and every other option gives nothing; with a screen
// that does not, there is one line on the error stream and no output.
//
// Input: option count byte, options (a kind byte, then a number byte or a
// text), image mode byte, then the image: the bytes as they are, or (mode
// odd) rows and columns bytes and cells filled from the rest.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "platform/decimal.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "platform/screen.h"
#include "platform/text_stream.h"
#include "platform_testing/bytes.h"
#include "platform_testing/memory_stream.h"
#include "platform_testing/null_file_system.h"
#include "regions.h"
#include "scrnsnap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kScreenName = "fuzz.img";

// A saved image read through the same parser as a screen file.
class ImageScreen final : public platform::ImageScreenSource {
public:
  ImageScreen(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  bool read(platform::ScreenImage& image, platform::ScreenFailure& failure) override {
    platform_testing::MemorySource source(bytes_, chunk_);
    fault = platform::read_screen_image(source, image, {});
    if (fault != platform::ImageFault::kNone) {
      failure = platform::ScreenFailure{std::string(kScreenName), std::string(platform::describe(fault))};
      return false;
    }
    taken = std::make_unique<platform::ScreenImage>(image);
    return true;
  }
  platform::ImageFault fault = platform::ImageFault::kNone;
  std::unique_ptr<platform::ScreenImage> taken;

private:
  std::string bytes_;
  std::size_t chunk_;
};

char printable(std::uint8_t code) {
  if (code == 0xC4) {
    return '-';
  }
  return code >= 0x20 && code < 0x7F ? static_cast<char>(code) : ' ';
}

using platform_testing::crlf;

// The block of `region` from `screen`: its rows when the whole rectangle is
// on the screen, rows of spaces when it is not.
std::string expected_block(const scrnsnap::ScreenRegion& region, const platform::ScreenImage& screen) {
  bool fits = region.left >= 1 && region.left <= region.right && region.right <= screen.columns() && region.top >= 1 &&
              region.top <= region.bottom && region.bottom <= platform::kScreenRows && region.bottom <= screen.rows();
  std::string block = crlf(region.title);
  for (int y = region.top; y <= region.bottom; ++y) {
    block += "    ";
    for (int x = region.left; x <= region.right; ++x) {
      block += fits ? printable(screen.at(x, y).character) : ' ';
    }
    block += "\r\n";
  }
  return block;
}

std::string image_bytes(fuzz::FuzzInput& input) {
  bool built = input.flag();
  if (!built) {
    return input.rest();
  }
  std::uint8_t rows = input.byte();
  std::uint8_t columns = input.byte();
  std::string cells = input.rest();
  std::string bytes{static_cast<char>(rows), static_cast<char>(columns), 0, 0};
  std::size_t size = static_cast<std::size_t>(rows) * columns * 2;
  for (std::size_t i = 0; i < size; ++i) {
    bytes += cells.empty() ? ' ' : cells[i % cells.size()];
  }
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::size_t count = input.number(15);
  platform::Arguments arguments;
  for (std::size_t i = 0; i < count; ++i) {
    if (input.flag()) {
      arguments.push_back(input.text());
    } else {
      arguments.push_back(std::to_string(static_cast<int>(input.byte()) - 100));
    }
  }
  // The shell drops empty arguments before a program sees them.
  std::erase(arguments, std::string());
  std::size_t chunk = input.number(255) + 1;
  ImageScreen screen(image_bytes(input), chunk);

  platform_testing::MemorySink out_sink;
  platform_testing::MemorySink err_sink;
  platform_testing::NullFileSystem fs;
  int code = 0;
  {
    platform::TextWriter out(out_sink);
    platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
    platform::Io io{out, err, fs};
    code = scrnsnap::run(arguments, io, screen);
    out.flush();
  }

  if (arguments.empty()) {
    // The usage text, whatever the screen.
    FUZZ_CHECK(code == 0);
    FUZZ_CHECK(out_sink.data().empty());
    FUZZ_CHECK(err_sink.data().size() > 2 && err_sink.data().ends_with("\r\n"));
    return 0;
  }
  if (screen.taken == nullptr) {
    FUZZ_CHECK(code == 1);
    FUZZ_CHECK(out_sink.data().empty());
    const std::string& err = err_sink.data();
    std::string start = "ERROR! Cannot read the screen " + std::string(kScreenName) + ": ";
    FUZZ_CHECK(err.starts_with(start) && err.size() > start.size() + 2);
    FUZZ_CHECK(err.ends_with("\r\n") && err.find('\n') == err.size() - 1);
    return 0;
  }

  std::string expected;
  for (const std::string& argument : arguments) {
    const scrnsnap::ScreenRegion* region = scrnsnap::find_region(platform::decimal_value(argument));
    if (region != nullptr) {
      expected += expected_block(*region, *screen.taken);
    }
  }
  FUZZ_CHECK(code == 0);
  FUZZ_CHECK(err_sink.data().empty());
  FUZZ_CHECK(out_sink.data() == expected);
  return 0;
}
