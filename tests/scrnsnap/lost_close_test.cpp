// Blocks written to a file system that reports at the close that it could
// not keep them (a FUSE file system whose flush fails, failing_fs.py): the
// run fails as a write error. Skipped, with the reason, where FUSE, Python's
// FUSE module or the right to mount is missing.
#include "platform_testing/fuse_mount.h"
#include "platform_testing/temporary_folder.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using scrnsnap_testing::fixture;

TEST(LostClose, AFailedCloseOfStandardOutputIsAWriteError) {
  std::string program = scrnsnap_testing::setting("SCRNSNAP");
  ASSERT_FALSE(program.empty()) << "SCRNSNAP names the program under test";
  fs::path base = platform_testing::temporary_folder("scrnsnap_close_");
  fs::create_directory(base / "mnt");
  {
    platform_testing::FuseMount fuse;
    if (std::string why_not = fuse.mount(FAILING_FS_SCRIPT, base / "mnt"); !why_not.empty()) {
      fs::remove_all(base);
      GTEST_SKIP() << why_not;
    }
    scrnsnap_testing::Launch launch;
    launch.arguments = {"22"};
    launch.environment["SCRNSNAP_SCREEN"] = fixture("graph.img");
    launch.output_path = (base / "mnt" / "sink" / "lost.txt").string();
    scrnsnap_testing::Outcome outcome = scrnsnap_testing::run_program(program, launch);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "ERROR! Cannot write output!\r\n");
  }
  std::error_code ignored;
  fs::remove_all(base, ignored);
}

} // namespace
