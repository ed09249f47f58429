// SCRPAINT.EXE: puts known cells into the real screen before scrnsnap runs,
// and reads the screen back after it, so that a test can hold scrnsnap's
// output to the cells and see that the screen was left as it was.
//
//   SCRPAINT text MODE IMAGE SAVED  sets video mode MODE (hexadecimal), paints
//                                   the saved screen IMAGE (rows, columns, two
//                                   bytes of cursor, then character and
//                                   attribute per cell) into display page 0,
//                                   and writes the page to SAVED
//   SCRPAINT graphics MODE          sets graphics mode MODE and draws into it
//   SCRPAINT read SAVED             writes the mode, the columns and page 0
//                                   of the screen as it is to SAVED
//
// The page is written as one byte of mode, one of columns, then 25 rows of
// cells; the painted screen and the one read back compare byte for byte.

#include "runtime/dos_call.h"

#include "platform/program.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using platform::dos::Registers;

constexpr std::string_view kOutOfMemory = "SCRPAINT: out of memory\n";
constexpr int kRows = 25;

struct Mode {
  std::uint8_t number = 0;
  std::uint8_t columns = 0;
};

Mode current_mode() {
  Registers r;
  r.ax = 0x0F00;
  platform::dos::video_call(r);
  return Mode{static_cast<std::uint8_t>(r.ax & 0x7F), static_cast<std::uint8_t>(r.ax >> 8)};
}

void set_mode(std::uint8_t mode) {
  Registers r;
  r.ax = mode;
  platform::dos::video_call(r);
}

std::uint16_t buffer_of(std::uint8_t mode) { return mode == 7 ? 0xB000 : 0xB800; }

void far_write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  std::uint32_t address = offset;
  asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)" : : "r"(segment), "r"(address), "q"(value) : "memory");
}

std::uint8_t hexadecimal(const std::string& text) {
  unsigned value = 0;
  for (char c : text) {
    value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return static_cast<std::uint8_t>(value);
}

// The mode, the columns and page 0 as they are now, into `path`.
int save_screen(platform::Io& io, const std::string& path) {
  const Mode mode = current_mode();
  std::string page;
  page += static_cast<char>(mode.number);
  page += static_cast<char>(mode.columns);
  const std::uint16_t segment = buffer_of(mode.number);
  const auto size = static_cast<std::uint16_t>(kRows * mode.columns * 2);
  for (std::uint16_t offset = 0; offset < size; ++offset) {
    page += static_cast<char>(platform::dos::far_byte(segment, offset));
  }
  platform::OutputOpening opening = io.fs.open_write(path);
  if (!opening.file || !opening.file->write(page.data(), page.size()) || !opening.file->close()) {
    return platform::fail(io, "SCRPAINT: cannot write " + path + "\n");
  }
  return platform::kExitSuccess;
}

int paint_text(platform::Io& io, std::uint8_t mode, const std::string& image_path, const std::string& saved) {
  std::unique_ptr<platform::InputFile> image = io.fs.open_read(image_path);
  if (!image) {
    return platform::fail(io, "SCRPAINT: cannot read " + image_path + "\n");
  }
  std::string cells;
  char block[512];
  for (std::ptrdiff_t got = 0; (got = image->read(block, sizeof block)) > 0;) {
    cells.append(block, static_cast<std::size_t>(got));
  }
  set_mode(mode);
  const Mode now = current_mode();
  const auto rows = static_cast<std::uint8_t>(!cells.empty() ? cells[0] : 0);
  const auto columns = static_cast<std::uint8_t>(cells.size() > 1 ? cells[1] : 0);
  if (now.number != mode || columns != now.columns || rows != kRows ||
      cells.size() != 4 + static_cast<std::size_t>(rows) * columns * 2) {
    return platform::fail(io, "SCRPAINT: the image does not fit the mode\n");
  }
  const std::uint16_t segment = buffer_of(mode);
  for (std::size_t i = 4; i < cells.size(); ++i) {
    far_write(segment, static_cast<std::uint16_t>(i - 4), static_cast<std::uint8_t>(cells[i]));
  }
  return save_screen(io, saved);
}

// Pixels of every colour across the top rows of a graphics screen.
int paint_graphics(platform::Io& io, std::uint8_t mode) {
  set_mode(mode);
  if (current_mode().number != mode) {
    return platform::fail(io, "SCRPAINT: the graphics mode cannot be set\n");
  }
  for (std::uint16_t offset = 0; offset < 16000; ++offset) {
    far_write(0xA000, offset, static_cast<std::uint8_t>(offset));
  }
  return platform::kExitSuccess;
}

int painter(const platform::Arguments& arguments, platform::Io& io) {
  const std::string what = arguments.empty() ? std::string() : arguments[0];
  if (what == "text" && arguments.size() == 4) {
    return paint_text(io, hexadecimal(arguments[1]), arguments[2], arguments[3]);
  }
  if (what == "graphics" && arguments.size() == 2) {
    return paint_graphics(io, hexadecimal(arguments[1]));
  }
  if (what == "read" && arguments.size() == 2) {
    return save_screen(io, arguments[1]);
  }
  return platform::fail(io, "usage: SCRPAINT text MODE IMAGE SAVED | graphics MODE | read SAVED\n");
}

} // namespace

int main(int argc, char** argv) { return platform::run_main(argc, argv, painter, kOutOfMemory); }
