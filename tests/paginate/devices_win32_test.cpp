// paginate on Windows with devices and with standard output in its own input:
// the null device is read as an empty file and written away, and standard
// output appended to the input file is refused with the file left as it
// was. The built program runs as a child process.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Devices : public platform_testing::ProgramTest {
protected:
  Devices() : ProgramTest("PAGINATE", "paginate_devices_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    root_ = folder();
    std::ofstream(root_ / "f.sc", std::ios::binary) << text_;
  }

  platform_testing::ChildOutcome run(const std::string& input, const std::string& output, bool append) {
    platform_testing::ChildSetup setup;
    setup.program = binary_;
    setup.arguments = {"1", input};
    setup.directory = root_.string();
    setup.output_path = output;
    setup.append_output = append;
    return platform_testing::run_program(setup);
  }

  fs::path root_;
  const std::string text_ = "Begin\nEnd\n";
};

TEST_F(Devices, TheNullDeviceIsReadAsEmptyAndWrittenAway) {
  platform_testing::ChildOutcome read = run("NUL", "", false);
  EXPECT_EQ(read.exit_code, 0) << read.err << read.failure;
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(read.out.substr(0, 18), "PARADOX Table: Nul") << read.out;
  EXPECT_TRUE(read.out.ends_with("\r\n\r\n\f")) << "one empty page";

  platform_testing::ChildOutcome written = run("f.sc", "NUL", false);
  EXPECT_EQ(written.exit_code, 0) << written.err << written.failure;
  EXPECT_EQ(written.err, "");
}

TEST_F(Devices, StandardOutputAppendedToTheInputFileIsRefused) {
  for (const char* output : {"f.sc", "F.SC"}) {
    platform_testing::ChildOutcome outcome = run("f.sc", (root_ / output).string(), true);
    EXPECT_EQ(outcome.exit_code, 1) << output << outcome.failure;
    EXPECT_EQ(outcome.err, "ERROR! Output file is the input file!\r\n") << output;
    EXPECT_EQ(platform_testing::read_file((root_ / "f.sc").string()), text_) << output;
  }
  std::ofstream(root_ / "other.txt", std::ios::binary) << "kept\n";
  platform_testing::ChildOutcome other = run("f.sc", (root_ / "other.txt").string(), true);
  EXPECT_EQ(other.exit_code, 0) << other.err;
  std::string appended = platform_testing::read_file((root_ / "other.txt").string());
  EXPECT_EQ(appended.substr(0, 5), "kept\n");
  EXPECT_NE(appended.find("Begin\r\nEnd\r\n\f"), std::string::npos) << appended;
}

} // namespace
