// The built program writing its blocks into a file under a file size limit:
// blocks that reach the limit are a write failure in the program's own words,
// never a run ended by a signal; blocks that fit are written whole.
#include "run_program.h"

#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

class FileSizeLimit : public ::testing::Test {
protected:
  void SetUp() override {
    const char* binary = std::getenv("SCRNSNAP");
    ASSERT_NE(binary, nullptr) << "SCRNSNAP names the program under test";
    char pattern[] = "/tmp/scrnsnap_limit_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    setup_.program = binary;
    // Every region 40 times: more than the output buffer holds.
    for (int copy = 0; copy < 40; ++copy) {
      for (const std::string& option : scrnsnap_testing::every_option()) {
        setup_.arguments.push_back(option);
      }
    }
    setup_.environment.push_back("SCRNSNAP_SCREEN=" + scrnsnap_testing::fixture("ruler80.img"));
    setup_.output_path = (directory_ / "blocks.txt").string();
  }
  void TearDown() override { fs::remove_all(directory_); }

  ChildOutcome run(std::optional<rlim_t> limit) {
    ChildSetup setup = setup_;
    setup.file_size_limit = limit;
    return platform_testing::run_child(setup);
  }

  fs::path directory_;
  ChildSetup setup_;
};

TEST_F(FileSizeLimit, BlocksPastTheLimitAreAWriteFailure) {
  ChildOutcome free_run = run(std::nullopt);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string blocks = platform_testing::read_file(setup_.output_path);
  ASSERT_GT(blocks.size(), 64u * 1024u) << "the blocks outgrow the output buffer";

  struct Case {
    const char* shows;
    rlim_t limit;
  };
  const Case cases[] = {
      {"no byte may be written", 0},
      {"the limit falls in the middle of the blocks", blocks.size() / 2},
      {"only the last line end is past the limit", blocks.size() - 1},
      {"the blocks fill the limit exactly", blocks.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ChildOutcome outcome = run(c.limit);
    bool fits = c.limit >= blocks.size();
    EXPECT_EQ(outcome.signal, 0) << "the run must not end by a signal";
    EXPECT_EQ(outcome.exit_code, fits ? 0 : 1);
    EXPECT_EQ(platform_testing::byte_difference(outcome.err, fits ? "" : "ERROR! Cannot write output!\r\n"), "");
    EXPECT_EQ(
        platform_testing::byte_difference(platform_testing::read_file(setup_.output_path), blocks.substr(0, c.limit)),
        "")
        << "the file holds the blocks up to the limit";
  }
}

} // namespace
