// Read errors of a real file system, end to end: the built program lists a
// tiny FUSE file system whose reading fails where its names say
// (failing_fs.py). Skipped, with the reason, where FUSE, Python's FUSE
// module or the right to mount is missing.
#include "platform_testing/bytes.h"
#include "test_support/fuse_mount.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs `argv` with its standard streams sent to `err_path` (stderr) and
// /dev/null; gives the exit code, or -1 when it did not exit.
int run_quietly(const std::vector<std::string>& argv, const fs::path& err_path) {
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int null = open("/dev/null", O_RDWR);
    if (err < 0 || null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    char tz[] = "TZ=UTC";
    char* environment[] = {tz, nullptr};
    execve(args[0], args.data(), environment);
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

class FailingFuseMount : public platform_testing::ProgramTest {
protected:
  FailingFuseMount() : ProgramTest("TREELIST", "treelist_fuse_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    base_ = folder();
    mount_ = base_ / "mnt";
    fs::create_directory(mount_);
    if (std::string why_not = fuse_.mount(FAILING_FS_SCRIPT, mount_); !why_not.empty()) {
      GTEST_SKIP() << why_not;
    }
  }

  // Unmounted before the base removes its folder.
  void TearDown() override { fuse_.unmount(); }

  fs::path base_;
  fs::path mount_;
  platform_testing::FuseMount fuse_;
};

TEST_F(FailingFuseMount, AnInputOutputErrorFailsTheRunAndARefusalIsPassedOver) {
  struct Case {
    const char* what;
    const char* mode;
    const char* search_path; // below the mount point
    int code;
    std::string err;
    std::string listing; // empty: none is left
  };
  const Case cases[] = {
      {"the details of a file fail", "0", "detail", 1, "*ERROR* Could not read directory <>\r\n", ""},
      {"reading a subdirectory fails", "1", "tree", 1, "*ERROR* Could not read directory <broken/>\r\n", ""},
      {"mode 0 never reads the subdirectory", "0", "tree", 0, "", ",\"\",\"Good\",\"txt\",06/18/92,3\r\n"},
      {"a subdirectory and a file refused for permission hold nothing to list", "1", "quiet", 0, "",
       ",\"\",\"Good\",\"txt\",06/18/92,3\r\n"},
      {"directories that go or refuse part of the way through keep what they gave", "1", "midway", 0, "",
       ",\"\",\"Good\",\"txt\",06/18/92,3\r\n,\"gone/\",\"First\",\"txt\",06/18/92,3\r\n"
       ",\"refused/\",\"First\",\"txt\",06/18/92,3\r\n"},
      {"an input/output error part of the way through fails the run", "0", "cut", 1,
       "*ERROR* Could not read directory <>\r\n", ""},
  };
  for (const Case& c : cases) {
    fs::path out = base_ / "out.csv";
    fs::path err = base_ / "err";
    int code = run_quietly({binary_, c.mode, out.string(), (mount_ / c.search_path).string()}, err);
    EXPECT_EQ(code, c.code) << c.what;
    std::string err_text = platform_testing::read_file(err.string());
    EXPECT_TRUE(platform_testing::byte_difference(err_text, c.err).empty()) << c.what << ": " << err_text;
    EXPECT_EQ(fs::exists(out), !c.listing.empty()) << c.what;
    if (!c.listing.empty()) {
      EXPECT_TRUE(platform_testing::byte_difference(platform_testing::read_file(out.string()), c.listing).empty())
          << c.what;
    }
    fs::remove(out);
  }
}

} // namespace
