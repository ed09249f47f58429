// The built program writing its pages into a file under a file size limit:
// pages that reach the limit are a write failure in the program's own words,
// never a run ended by a signal; pages that fit are written whole.
#include "paginate.h"
#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

class FileSizeLimit : public ::testing::Test {
protected:
  void SetUp() override {
    const char* binary = std::getenv("PAGINATE");
    ASSERT_NE(binary, nullptr) << "PAGINATE names the program under test";
    char pattern[] = "/tmp/paginate_limit_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    // About 600 pages, several times the output buffer, so the limits below
    // fall on the first write, in the middle and on the last.
    std::ofstream input(directory_ / "listing.txt", std::ios::binary);
    for (int line = 1; line <= 40000; ++line) {
      input << "line " << line << " of a listing long enough to fill many pages\n";
    }
    setup_.program = binary;
    setup_.arguments = {"11", "listing.txt", "Listing"};
    setup_.directory = directory_.string();
    setup_.output_path = (directory_ / "pages.prn").string();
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

TEST_F(FileSizeLimit, PagesPastTheLimitAreAWriteFailure) {
  ChildOutcome free_run = run(std::nullopt);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string pages = platform_testing::read_file(setup_.output_path);
  ASSERT_GT(pages.size(), 2 * paginate::kOutputBufferSize) << "the pages outgrow the output buffer twice";

  struct Case {
    const char* shows;
    rlim_t limit;
  };
  const Case cases[] = {
      {"no byte may be written", 0},
      {"the limit falls in the middle of the pages", pages.size() / 2},
      {"only the final form feed is past the limit", pages.size() - 1},
      {"the pages fill the limit exactly", pages.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ChildOutcome outcome = run(c.limit);
    bool fits = c.limit >= pages.size();
    EXPECT_EQ(outcome.signal, 0) << "the run must not end by a signal";
    EXPECT_EQ(outcome.exit_code, fits ? 0 : 1);
    EXPECT_EQ(platform_testing::byte_difference(outcome.err, fits ? "" : "ERROR! Cannot write output!\r\n"), "");
    EXPECT_EQ(
        platform_testing::byte_difference(platform_testing::read_file(setup_.output_path), pages.substr(0, c.limit)),
        "")
        << "the file holds the pages up to the limit";
  }
}

} // namespace
