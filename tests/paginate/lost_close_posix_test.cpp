// Pages written to a file system that reports at the close that it could not
// keep them (a FUSE file system whose flush fails, failing_fs.py): the run
// fails as a write error. Skipped, with the reason, where FUSE, Python's
// FUSE module or the right to mount is missing.
#include "test_support/child_process.h"
#include "test_support/fuse_mount.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class LostClose : public platform_testing::ProgramTest {
protected:
  LostClose() : ProgramTest("PAGINATE", "paginate_close_") {}
};

TEST_F(LostClose, AFailedCloseOfStandardOutputIsAWriteError) {
  fs::create_directory(folder() / "mnt");
  // Unmounted when the test ends, before the base removes the folder.
  platform_testing::FuseMount fuse;
  if (std::string why_not = fuse.mount(FAILING_FS_SCRIPT, folder() / "mnt"); !why_not.empty()) {
    GTEST_SKIP() << why_not;
  }
  platform_testing::ChildSetup setup;
  setup.program = binary_;
  setup.arguments = {"9", PAGINATE_FIXTURES "/listing.sc"};
  setup.output_path = (folder() / "mnt" / "sink" / "lost.txt").string();
  platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(outcome.exit_code, 1) << outcome.failure;
  EXPECT_EQ(outcome.err, "ERROR! Cannot write output!\r\n");
}

} // namespace
