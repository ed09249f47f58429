// The built program writing its pages into a file under a file size limit:
// pages that reach the limit are a write failure in the program's own words,
// never a run ended by a signal; pages that fit are written whole.
#include "paginate.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "platform_testing/bytes.h"
#include "platform_testing/memory_stream.h"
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
  FileSizeLimit() : ProgramTest("PAGINATE", "paginate_limit_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    directory_ = folder();
    // About 600 pages, several times the output buffer, so the limits below
    // fall on the first write, in the middle and on the last.
    std::ofstream input(directory_ / "listing.txt", std::ios::binary);
    for (int line = 1; line <= 40000; ++line) {
      input << "line " << line << " of a listing long enough to fill many pages\n";
    }
    setup_.program = binary_;
    // By its whole path, so that a run in this process names it the same.
    setup_.arguments = {"11", (directory_ / "listing.txt").string(), "Listing"};
    setup_.directory = directory_.string();
    setup_.output_path = (directory_ / "pages.prn").string();
  }

  fs::path directory_;
  ChildSetup setup_;
};

TEST_F(FileSizeLimit, PagesPastTheLimitAreAWriteFailure) {
  ChildOutcome free_run = platform_testing::run_program(setup_);
  ASSERT_EQ(free_run.exit_code, 0) << free_run.err;
  const std::string pages = platform_testing::read_file(setup_.output_path);
  ASSERT_GT(pages.size(), 2 * platform::bulk_output_buffer_size()) << "the pages outgrow the output buffer twice";
  // Standard output went out in blocks, each written while the next was
  // made: they reached the file whole and in their order, byte for byte the
  // pages that the same run makes in memory.
  platform_testing::MemorySink made;
  platform_testing::MemorySink messages;
  {
    platform::TextWriter out(made);
    platform::TextWriter err(messages, platform::TextWriter::Buffering::kUnbuffered);
    platform::Io io{out, err, platform::host_file_system()};
    ASSERT_EQ(paginate::run({setup_.arguments.begin(), setup_.arguments.end()}, io), 0) << messages.data();
  }
  EXPECT_EQ(platform_testing::byte_difference(pages, made.data()), "") << "the file holds the pages in order";

  platform_testing::expect_file_size_limits(
      setup_, pages.size(), pages.size() / 2, "ERROR! Cannot write output!\r\n", [&](std::uint64_t limit, bool) {
        EXPECT_EQ(
            platform_testing::byte_difference(platform_testing::read_file(setup_.output_path), pages.substr(0, limit)),
            "")
            << "the file holds the pages up to the limit";
      });
}

} // namespace
