// scrnsnap on a real Windows console. A test process started by CI has no
// console, and one made with AllocConsole cannot work without a display; a
// child started with CREATE_NO_WINDOW gets a console that works. So the test
// starts a copy of itself that way; the copy lays out its console, paints
// known cells through the console API, starts scrnsnap.exe on that console
// with standard output into a file and hands back scrnsnap's exit code. The
// test then compares the file byte for byte.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

// Exit codes of the copy when its console did not do what it was told.
constexpr int kNoConsole = 90;
constexpr int kLayoutRefused = 91;
constexpr int kPaintRefused = 92;

// Cells written from column x, row y (0-based, in the screen buffer), one
// PC character code per byte, with one attribute for the run.
struct Paint {
  SHORT x;
  SHORT y;
  std::string codes;
  WORD attribute;
};

struct ConsoleCase {
  const char* id;
  const char* what;
  COORD buffer;      // columns, rows
  SMALL_RECT window; // the visible part of the buffer
  std::vector<Paint> paints;
  std::vector<std::string> options;
  std::string expected;
};

// Row 8 from column 6, the 37 cells of option 0: text, runs of 0xC4, box
// corners and lines, PC letters whose codes other code pages give to other
// characters (0x8E is U+00C4, whose byte in code page 1252 is 0xC4), and
// control codes.
const std::string kRow8 = "Bar\xC4\xC4\xC4\xC4 Line \xDA\xC4\xBF\xB3\xC0\xD9 \x8E\x99\x81 ~}|{ \x01\x7F\xFFxyz12";
const std::string kRow8Text = "Bar---- Line  -         ~}|{    xyz12";
// Row 2 as a ruler of the column numbers' last digits; option 23 reads
// columns 15 to 70 of it.
const std::string kRuler = "1234567890123456789012345678901234567890123456789012345678901234567890123456789"
                           "0";
const std::string kRuler15To70 = "56789012345678901234567890123456789012345678901234567890";

// The id alone names a case in the test's name.
void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.id; }

std::string row_line(const std::string& text) { return "    " + text + "\r\n"; }

const std::vector<ConsoleCase>& cases() {
  static const std::vector<ConsoleCase> table = {
      {"plain_80x25",
       "an 80 x 25 console: characters mapped, colours and blinking dropped",
       COORD{80, 25},
       SMALL_RECT{0, 0, 79, 24},
       {{0, 1, kRuler, 0x07}, {5, 7, kRow8.substr(0, 12), 0x1F}, {17, 7, kRow8.substr(12), 0xCE}},
       {"0", "23"},
       "\r\nMain type of graph\r\n" + row_line(kRow8Text) + "     Print device: " + row_line(kRuler15To70)},
      {"scrolled_window",
       "a taller, wider buffer: rows count from the top of the visible window",
       COORD{100, 60},
       SMALL_RECT{0, 20, 99, 44},
       {{5, 7, std::string(37, 'X'), 0x07}, {5, 27, kRow8, 0x70}, {0, 21, kRuler, 0x07}},
       {"23", "0"},
       "     Print device: " + row_line(kRuler15To70) + "\r\nMain type of graph\r\n" + row_line(kRow8Text)},
  };
  return table;
}

std::string self_path() {
  wchar_t path[MAX_PATH + 1];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  return fs::path(std::wstring(path, length)).string();
}

// The copy's side: lays out its console, paints, and runs scrnsnap on it.
int paint_and_capture(const ConsoleCase& c, const std::string& scrnsnap, const std::string& output) {
  HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return kNoConsole;
  }
  // The window shrinks to a corner first, so that neither call meets a
  // window larger than the buffer it is given.
  SMALL_RECT corner{0, 0, 0, 0};
  if (::SetConsoleWindowInfo(console, TRUE, &corner) == 0 || ::SetConsoleScreenBufferSize(console, c.buffer) == 0 ||
      ::SetConsoleWindowInfo(console, TRUE, &c.window) == 0) {
    return kLayoutRefused;
  }
  std::vector<WORD> blank(static_cast<std::size_t>(c.buffer.X) * static_cast<std::size_t>(c.buffer.Y), 0x07);
  DWORD written = 0;
  ::FillConsoleOutputCharacterA(console, ' ', static_cast<DWORD>(blank.size()), COORD{0, 0}, &written);
  for (const Paint& paint : c.paints) {
    std::vector<WORD> attributes(paint.codes.size(), paint.attribute);
    auto size = static_cast<DWORD>(paint.codes.size());
    if (::WriteConsoleOutputCharacterA(console, paint.codes.data(), size, COORD{paint.x, paint.y}, &written) == 0 ||
        written != size ||
        ::WriteConsoleOutputAttribute(console, attributes.data(), size, COORD{paint.x, paint.y}, &written) == 0) {
      return kPaintRefused;
    }
  }
  ::CloseHandle(console);
  ChildSetup setup;
  setup.program = scrnsnap;
  setup.arguments = c.options;
  setup.output_path = output;
  return platform_testing::run_child(setup).exit_code;
}

class WindowsConsole : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(WindowsConsole, CapturesWhatWasPainted) {
  const ConsoleCase& c = GetParam();
  ASSERT_FALSE(platform_testing::program_setting("SCRNSNAP").empty()) << "SCRNSNAP names no program";
  fs::path output = fs::temp_directory_path() / (std::string("console_capture_") + c.id + ".out");
  ChildSetup setup;
  setup.program = self_path();
  setup.arguments = {"--paint-and-capture", c.id, platform_testing::program_setting("SCRNSNAP"), output.string()};
  setup.own_console = true;
  // Among many programs started at once Wine now and then gives the copy no
  // console; that start, which has not run scrnsnap yet, is made again.
  ChildOutcome copy = platform_testing::run_child(setup);
  for (int attempt = 1; attempt < 3 && copy.exit_code == kNoConsole; ++attempt) {
    copy = platform_testing::run_child(setup);
  }
  ASSERT_EQ(copy.exit_code, 0) << c.what << " (90: no console, 91: layout refused, 92: paint refused) " << copy.failure;
  std::string captured = platform_testing::read_file(output.string());
  fs::remove(output);
  EXPECT_EQ(platform_testing::byte_difference(captured, c.expected), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsConsole, ::testing::ValuesIn(cases()),
                         [](const auto& named) { return std::string(named.param.id); });

TEST(WindowsConsoleMissing, GivesTheErrorLineAndExitCode1) {
  ChildSetup setup;
  setup.program = platform_testing::program_setting("SCRNSNAP");
  setup.arguments = {"0"};
  setup.no_console = true;
  ChildOutcome result = platform_testing::run_program(setup);
  EXPECT_EQ(result.exit_code, 1) << result.failure;
  EXPECT_EQ(result.out, "");
  const std::string start = "ERROR! Cannot read the screen CONOUT$: ";
  EXPECT_EQ(result.err.substr(0, start.size()), start) << result.err;
  EXPECT_TRUE(result.err.size() > start.size() + 2 && result.err.ends_with("\r\n") &&
              result.err.find('\n') == result.err.size() - 1)
      << result.err;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--paint-and-capture") == 0) {
    for (const ConsoleCase& c : cases()) {
      if (c.id == std::string(argv[2])) {
        return paint_and_capture(c, argv[3], argv[4]);
      }
    }
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
