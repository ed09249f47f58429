// The program on saved screens of more than 255 rows or columns, whose header
// shows such a count as 255: the image's length tells the count, so the
// regions are found where the true row length puts them.
#include "screens.h"

#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

// The ruler of the saved screens over `rows` x `columns`, in colours, behind
// the header that the console writes: each count, or 255 from 255 on.
std::string ruler_image(int rows, int columns) {
  std::string data{static_cast<char>(std::min(rows, 255)), static_cast<char>(std::min(columns, 255)), 0, 0};
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= columns; ++x) {
      data += static_cast<char>(x % 10 == 0 ? 'A' + (y - 1) % 26 : '0' + x % 10);
      data += static_cast<char>((x * 37 + y * 11) & 0xFF);
    }
  }
  return data;
}

class WideScreen : public platform_testing::ProgramTest {
protected:
  WideScreen() : ProgramTest("SCRNSNAP", "scrnsnap_wide_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    directory_ = folder();
  }

  fs::path directory_;
};

TEST_F(WideScreen, SavedScreensPastTheHeaderCounts) {
  const std::string every_block = platform_testing::read_file(scrnsnap_testing::fixture("ruler80-all.out"));
  ASSERT_FALSE(every_block.empty());
  struct Case {
    const char* shows;
    int rows, columns;
    std::string tail;   // bytes after the cells
    std::string reason; // why it is refused; empty: every block is read
  };
  const Case cases[] = {
      {"300 columns", 25, 300, "", ""},
      {"511 columns", 25, 511, "", ""},
      {"300 rows", 300, 100, "", ""},
      {"one byte after the cells of 300 columns", 25, 300, "x", "longer than its header says"},
      {"300 rows of 300 columns, whose header tells neither", 300, 300, "",
       "more rows and columns than its header can tell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    fs::path screen = directory_ / "screen.img";
    std::ofstream(screen, std::ios::binary) << ruler_image(c.rows, c.columns) << c.tail;
    ChildSetup setup;
    setup.program = binary_;
    setup.arguments = scrnsnap_testing::every_option();
    setup.environment.push_back("SCRNSNAP_SCREEN=" + screen.string());
    setup.output_path = (directory_ / "out.txt").string();
    ChildOutcome outcome = platform_testing::run_program(setup);
    std::string out = platform_testing::read_file(setup.output_path);
    if (c.reason.empty()) {
      EXPECT_EQ(platform_testing::byte_difference(out, every_block), "");
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.exit_code, 0);
    } else {
      EXPECT_EQ(out, "");
      EXPECT_EQ(outcome.err, "ERROR! Cannot read the screen " + screen.string() + ": " + c.reason + "\r\n");
      EXPECT_EQ(outcome.exit_code, 1);
    }
  }
}

} // namespace
