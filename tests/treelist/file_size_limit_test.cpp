// The built program writing its listing under a file size limit: a listing
// that reaches the limit is a write failure in the program's own words, and
// no cut listing is left behind; a listing that fits is written whole.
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
    const char* binary = std::getenv("TREELIST_BINARY");
    ASSERT_NE(binary, nullptr) << "TREELIST_BINARY names the program under test";
    char pattern[] = "/tmp/treelist_limit_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    // Records of about 60 bytes in two directories: a listing larger than the
    // output buffer.
    for (const char* directory : {"root/first", "root/second"}) {
      fs::create_directories(base_ / directory);
      for (int file = 0; file < 700; ++file) {
        std::ofstream(base_ / directory / ("a_file_with_a_longer_name_" + std::to_string(file) + ".txt"));
      }
    }
    listing_ = (base_ / "list.csv").string();
    setup_.program = binary;
    setup_.arguments = {"1", listing_, (base_ / "root").string()};
  }
  void TearDown() override { fs::remove_all(base_); }

  ChildOutcome run(std::optional<rlim_t> limit) {
    ChildSetup setup = setup_;
    setup.file_size_limit = limit;
    return platform_testing::run_child(setup);
  }

  fs::path base_;
  std::string listing_;
  ChildSetup setup_;
};

TEST_F(FileSizeLimit, AListingPastTheLimitIsAWriteFailureAndLeavesNothing) {
  ChildOutcome free_run = run(std::nullopt);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string listing = platform_testing::read_file(listing_);
  ASSERT_GT(listing.size(), 64u * 1024u) << "the listing outgrows the output buffer";

  struct Case {
    const char* shows;
    rlim_t limit;
  };
  const Case cases[] = {
      {"no byte may be written", 0},
      {"the limit falls in the middle of a record", listing.size() / 2 + 7},
      {"only the last byte is past the limit", listing.size() - 1},
      {"the listing fills the limit exactly", listing.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ChildOutcome outcome = run(c.limit);
    bool fits = c.limit >= listing.size();
    EXPECT_EQ(outcome.signal, 0) << "the run must not end by a signal";
    EXPECT_EQ(outcome.exit_code, fits ? 0 : 1);
    EXPECT_EQ(platform_testing::byte_difference(
                  outcome.err, fits ? "" : "*ERROR* Could not write output file <" + listing_ + ">\r\n"),
              "");
    if (fits) {
      EXPECT_EQ(platform_testing::byte_difference(platform_testing::read_file(listing_), listing), "");
    } else {
      EXPECT_FALSE(fs::exists(listing_)) << "the cut listing is deleted";
    }
  }
}

} // namespace
