// The built program writing its blocks into a file under a file size limit:
// blocks that reach the limit are a write failure in the program's own words,
// never a run ended by a signal; blocks that fit are written whole.
#include "screens.h"

#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/file_size_limit.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

class FileSizeLimit : public platform_testing::ProgramTest {
protected:
  FileSizeLimit() : ProgramTest("SCRNSNAP", "scrnsnap_limit_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    directory_ = folder();
    setup_.program = binary_;
    // Every region 40 times: more than the output buffer holds.
    for (int copy = 0; copy < 40; ++copy) {
      for (const std::string& option : scrnsnap_testing::every_option()) {
        setup_.arguments.push_back(option);
      }
    }
    setup_.environment.push_back("SCRNSNAP_SCREEN=" + scrnsnap_testing::fixture("ruler80.img"));
    setup_.output_path = (directory_ / "blocks.txt").string();
  }

  fs::path directory_;
  ChildSetup setup_;
};

TEST_F(FileSizeLimit, BlocksPastTheLimitAreAWriteFailure) {
  ChildOutcome free_run = platform_testing::run_program(setup_);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string blocks = platform_testing::read_file(setup_.output_path);
  ASSERT_GT(blocks.size(), 64u * 1024u) << "the blocks outgrow the output buffer";

  platform_testing::expect_file_size_limits(
      setup_, blocks.size(), blocks.size() / 2, "ERROR! Cannot write output!\r\n", [&](std::uint64_t limit, bool) {
        EXPECT_EQ(
            platform_testing::byte_difference(platform_testing::read_file(setup_.output_path), blocks.substr(0, limit)),
            "")
            << "the file holds the blocks up to the limit";
      });
}

} // namespace
