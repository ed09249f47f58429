// The program on the machine's own virtual console 1. Each test saves what
// the console holds, puts its own screen there, and writes the saved screen
// back afterwards. Where the console cannot be reached the tests skip.
#include "screens.h"

#include "platform_testing/bytes.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using platform_testing::byte_difference;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;
using platform_testing::read_file;
using scrnsnap_testing::every_option;
using scrnsnap_testing::fixture;
using scrnsnap_testing::row;

// A run of the program under test, which reads no screen unless told.
ChildSetup program_run() {
  ChildSetup setup;
  setup.program = platform_testing::program_setting("SCRNSNAP");
  return setup;
}

constexpr const char* kScreen = "/dev/vcsa1";
constexpr const char* kTerminal = "/dev/tty1";

class RealConsole : public ::testing::Test {
protected:
  void SetUp() override {
    screen_ = ::open(kScreen, O_RDWR | O_CLOEXEC);
    if (screen_ < 0) {
      GTEST_SKIP() << "console 1 is not accessible here: " << kScreen << ": " << std::strerror(errno);
    }
    terminal_ = ::open(kTerminal, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal_ < 0) {
      GTEST_SKIP() << "console 1 is not accessible here: " << kTerminal << ": " << std::strerror(errno);
    }
    // Test runs of other build trees wait for one another here.
    if (::flock(screen_, LOCK_EX) != 0) {
      GTEST_SKIP() << "console 1 cannot be locked: " << std::strerror(errno);
    }
    int mode = KD_TEXT;
    if (::ioctl(terminal_, KDGETMODE, &mode) != 0) {
      GTEST_SKIP() << kTerminal << " is not a virtual console: " << std::strerror(errno);
    }
    if (mode != KD_TEXT) {
      GTEST_SKIP() << "console 1 is in graphics mode, shown by another program";
    }
    saved_ = contents();
    if (saved_.size() < 4) {
      GTEST_SKIP() << "console 1 gives no screen";
    }
    rows_ = static_cast<unsigned char>(saved_[0]);
    columns_ = static_cast<unsigned char>(saved_[1]);
    if (rows_ < 23 || columns_ < 70 || saved_.size() != static_cast<std::size_t>(4 + rows_ * columns_ * 2)) {
      GTEST_SKIP() << "console 1 is " << columns_ << " x " << rows_ << "; the regions need 70 x 23";
    }
    restore_ = true;
  }

  void TearDown() override {
    if (graphics_) {
      ::ioctl(terminal_, KDSETMODE, KD_TEXT);
    }
    // The size first, so that the saved cells land where they were.
    if (resized_) {
      EXPECT_EQ(::ioctl(terminal_, TIOCSWINSZ, &saved_window_), 0) << std::strerror(errno);
    }
    if (restore_) {
      ASSERT_EQ(::pwrite(screen_, saved_.data(), saved_.size(), 0), static_cast<ssize_t>(saved_.size()));
      EXPECT_EQ(contents(), saved_) << "console 1 holds again what it held before the test";
    }
    for (int fd : {terminal_, screen_}) {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  }

  std::string contents() const {
    std::string data;
    char block[8192];
    ssize_t count;
    off_t at = 0;
    while ((count = ::pread(screen_, block, sizeof block, at)) > 0) {
      data.append(block, static_cast<std::size_t>(count));
      at += count;
    }
    return data;
  }

  unsigned char character(int x, int y) const {
    return static_cast<unsigned char>(contents()[4 + static_cast<std::size_t>(((y - 1) * columns_ + (x - 1)) * 2)]);
  }

  // The ruler of the saved screens, in colours, over the whole console: the
  // last digit of the column, and every tenth column the letter of the row.
  void put_ruler() const {
    std::string data{static_cast<char>(rows_), static_cast<char>(columns_), 0, 0};
    for (int y = 1; y <= rows_; ++y) {
      for (int x = 1; x <= columns_; ++x) {
        data += static_cast<char>(x % 10 == 0 ? 'A' + y - 1 : '0' + x % 10);
        data += static_cast<char>((x * 37 + y * 11) & 0xFF);
      }
    }
    ASSERT_EQ(::pwrite(screen_, data.data(), data.size(), 0), static_cast<ssize_t>(data.size()));
  }

  // Makes console 1 `rows` x `columns`, as stty does; TearDown puts back its size.
  void resize(int rows, int columns) {
    if (!resized_) {
      ASSERT_EQ(::ioctl(terminal_, TIOCGWINSZ, &saved_window_), 0) << std::strerror(errno);
      resized_ = true;
    }
    struct winsize window = saved_window_;
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(::ioctl(terminal_, TIOCSWINSZ, &window), 0) << std::strerror(errno);
    rows_ = rows;
    columns_ = columns;
    ASSERT_EQ(contents().size(), static_cast<std::size_t>(4 + rows * columns * 2))
        << "console 1 did not take the size " << columns << " x " << rows;
  }

  void send(const std::string& text) const {
    ASSERT_EQ(::write(terminal_, text.data(), text.size()), static_cast<ssize_t>(text.size()))
        << "console 1 takes no output: " << std::strerror(errno);
  }

  int screen_ = -1;
  int terminal_ = -1;
  int rows_ = 0;
  int columns_ = 0;
  std::string saved_;
  bool restore_ = false;
  bool graphics_ = false;
  bool resized_ = false;
  struct winsize saved_window_ {};
};

TEST_F(RealConsole, KnownScreenThroughTheDevice) {
  put_ruler();
  std::string before = contents();
  ChildSetup setup = program_run();
  setup.arguments = every_option();
  setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + kScreen);
  ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(byte_difference(outcome.out, read_file(fixture("ruler80-all.out"))), "");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(contents(), before) << "the capture leaves the console as it was";
}

// With console 1 as its controlling terminal the program takes /dev/vcsa1,
// and an empty SCRNSNAP_SCREEN chooses nothing.
TEST_F(RealConsole, ControllingTerminalChoosesItsScreen) {
  put_ruler();
  for (const char* setting_value : {static_cast<const char*>(nullptr), ""}) {
    ChildSetup setup = program_run();
    setup.arguments = every_option();
    setup.controlling_terminal = kTerminal;
    if (setting_value != nullptr) {
      setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + setting_value);
    }
    ChildOutcome outcome = platform_testing::run_program(setup);
    if (outcome.exit_code == platform_testing::kNoTerminal) {
      GTEST_SKIP() << "console 1 is the controlling terminal of another session";
    }
    EXPECT_EQ(byte_difference(outcome.out, read_file(fixture("ruler80-all.out"))), "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
  }
}

TEST_F(RealConsole, WithoutTerminalTheConsoleOnDisplay) {
  struct vt_stat state {};
  if (::ioctl(terminal_, VT_GETSTATE, &state) != 0 || state.v_active != 1) {
    GTEST_SKIP() << "console 1 is not the console on display";
  }
  put_ruler();
  ChildSetup setup = program_run();
  setup.arguments = every_option();
  setup.new_session = true;
  ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(byte_difference(outcome.out, read_file(fixture("ruler80-all.out"))), "");
  EXPECT_EQ(outcome.exit_code, 0);
}

// The console driver itself draws text, colours and a box-drawing line from
// cursor-positioning escapes; the line must reach the screen as glyph 0xC4.
TEST_F(RealConsole, ConsoleDriverDrawsTextAndLine) {
  send("\x1b"
       "7\x1b[0m\x1b[2J");
  // In UTF-8 mode the console ignores the line-drawing character set, so the
  // lines go in as U+2500 and U+2502; otherwise through that set.
  send("\x1b[1;1H\x1b(0q\x1b(B");
  bool utf8 = character(1, 1) == 'q';
  std::string horizontal = utf8 ? "\xe2\x94\x80" : "\x1b(0q\x1b(B";
  std::string vertical = utf8 ? "\xe2\x94\x82" : "\x1b(0x\x1b(B";
  std::string line;
  for (int i = 0; i < 37; ++i) {
    line += horizontal;
  }
  send("\x1b[1;1H ");
  send("\x1b[2;15HPrinter: \x1b[1;33;44mLaserJet\x1b[0m");
  send("\x1b[8;6HType: \x1b[7mStacked Bar\x1b[0m");
  send("\x1b[18;6H" + line);
  send("\x1b[19;6H" + vertical + " Series 1 \x1b[5mBar\x1b[0m");
  send("\x1b"
       "8");
  if (character(6, 18) != 0xC4) {
    GTEST_SKIP() << "the console font shows U+2500 as glyph " << static_cast<int>(character(6, 18))
                 << ", not as 0xC4 of the PC character set";
  }

  ChildSetup setup = program_run();
  setup.arguments = {"0", "1", "23"};
  setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + kScreen);
  ChildOutcome outcome = platform_testing::run_program(setup);
  std::string expected = "\r\nMain type of graph\r\n" + row("Type: Stacked Bar", 37) +
                         "\r\nSeries Override Graph types\r\n" + row(std::string(37, '-'), 37) +
                         row("  Series 1 Bar", 37) + row("", 37) + row("", 37) + row("", 37) + row("", 37) +
                         "     Print device: " + row("Printer: LaserJet", 56);
  EXPECT_EQ(byte_difference(outcome.out, expected), "");
  EXPECT_EQ(outcome.exit_code, 0);
}

// A console in graphics mode belongs to the program that shows it: the
// capture reads spaces and leaves the mode alone.
TEST_F(RealConsole, GraphicsModeReadsAsSpaces) {
  put_ruler();
  ASSERT_EQ(::ioctl(terminal_, KDSETMODE, KD_GRAPHICS), 0) << std::strerror(errno);
  graphics_ = true;
  ChildSetup setup = program_run();
  setup.arguments = {"0", "23"};
  setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + kScreen);
  ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(
      byte_difference(outcome.out, "\r\nMain type of graph\r\n" + row("", 37) + "     Print device: " + row("", 56)),
      "");
  EXPECT_EQ(outcome.exit_code, 0);
  int mode = KD_TEXT;
  ASSERT_EQ(::ioctl(terminal_, KDGETMODE, &mode), 0);
  EXPECT_EQ(mode, KD_GRAPHICS) << "the console was switched";
}

// From 255 on, the console's header shows a count as 255; the capture takes
// the true size from the console, so each row starts where the console puts it.
TEST_F(RealConsole, ConsolesPastTheHeaderCounts) {
  const std::string every_block = read_file(fixture("ruler80-all.out"));
  const int sizes[][2] = {{25, 300}, {25, 511}, {300, 511}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[1]) + " x " + std::to_string(size[0]));
    resize(size[0], size[1]);
    put_ruler();
    std::string before = contents();
    ASSERT_EQ(static_cast<unsigned char>(before[1]), 255) << "the header shows the width as 255";
    ChildSetup setup = program_run();
    setup.arguments = every_option();
    setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + kScreen);
    ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(platform_testing::byte_difference(outcome.out, every_block), "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(contents(), before) << "the capture leaves the console as it was";
  }
}

TEST(ConsoleDevices, CharactersWithoutAttributesAreRefused) {
  if (::access("/dev/vcs1", R_OK) != 0) {
    GTEST_SKIP() << "/dev/vcs1 is not accessible here: " << std::strerror(errno);
  }
  ChildSetup setup = program_run();
  setup.arguments = {"0"};
  setup.environment.push_back(std::string("SCRNSNAP_SCREEN=") + "/dev/vcs1");
  ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(outcome.err,
            "ERROR! Cannot read the screen /dev/vcs1: not a console memory device with attributes (/dev/vcsaN)\r\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.exit_code, 1);
}

} // namespace
