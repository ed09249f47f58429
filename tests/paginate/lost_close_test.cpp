// Pages written to a file system that reports at the close that it could not
// keep them (a FUSE file system whose flush fails, failing_fs.py): the run
// fails as a write error. Skipped, with the reason, where FUSE, Python's
// FUSE module or the right to mount is missing.
#include "platform_testing/child_process.h"
#include "platform_testing/fuse_mount.h"
#include "platform_testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LostClose, AFailedCloseOfStandardOutputIsAWriteError) {
  const char* binary = std::getenv("PAGINATE");
  ASSERT_NE(binary, nullptr) << "PAGINATE names the program under test";
  fs::path base = platform_testing::temporary_folder("paginate_close_");
  fs::create_directory(base / "mnt");
  {
    platform_testing::FuseMount fuse;
    if (std::string why_not = fuse.mount(FAILING_FS_SCRIPT, base / "mnt"); !why_not.empty()) {
      fs::remove_all(base);
      GTEST_SKIP() << why_not;
    }
    platform_testing::ChildSetup setup;
    setup.program = binary;
    setup.arguments = {"9", PAGINATE_FIXTURES "/listing.sc"};
    setup.output_path = (base / "mnt" / "sink" / "lost.txt").string();
    platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);
    EXPECT_EQ(outcome.exit_code, 1) << outcome.failure;
    EXPECT_EQ(outcome.err, "ERROR! Cannot write output!\r\n");
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

} // namespace
