// The built program writing its listing under a file size limit: a listing
// that reaches the limit is a write failure in the program's own words, and
// no cut listing is left behind; a listing that fits is written whole.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/file_size_limit.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

class FileSizeLimit : public platform_testing::ProgramTest {
protected:
  FileSizeLimit() : ProgramTest("TREELIST", "treelist_limit_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    base_ = folder();
    // Records of about 60 bytes in two directories: a listing larger than the
    // output buffer.
    for (const char* directory : {"root/first", "root/second"}) {
      fs::create_directories(base_ / directory);
      for (int file = 0; file < 700; ++file) {
        std::ofstream(base_ / directory / ("a_file_with_a_longer_name_" + std::to_string(file) + ".txt"));
      }
    }
    listing_ = (base_ / "list.csv").string();
    setup_.program = binary_;
    setup_.arguments = {"1", listing_, (base_ / "root").string()};
  }

  fs::path base_;
  std::string listing_;
  ChildSetup setup_;
};

TEST_F(FileSizeLimit, AListingPastTheLimitIsAWriteFailureAndLeavesNothing) {
  ChildOutcome free_run = platform_testing::run_program(setup_);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string listing = platform_testing::read_file(listing_);
  ASSERT_GT(listing.size(), 64u * 1024u) << "the listing outgrows the output buffer";

  // The middle of the listing falls inside a record.
  platform_testing::expect_file_size_limits(
      setup_, listing.size(), listing.size() / 2 + 7, "*ERROR* Could not write output file <" + listing_ + ">\r\n",
      [&](std::uint64_t, bool fits) {
        if (fits) {
          EXPECT_EQ(platform_testing::byte_difference(platform_testing::read_file(listing_), listing), "");
        } else {
          EXPECT_FALSE(fs::exists(listing_)) << "the cut listing is deleted";
        }
      });
}

} // namespace
