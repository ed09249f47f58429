// An output file that another program holds with a lock of its own kind
// (fcntl or lockf record locks, not flock) is refused like one that another
// run holds: the holder is a child process, so its locks are a stranger's.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildSetup;
using platform_testing::run_program;

// A child that takes a lock on `path` with `lock` and holds it until the
// pipe it waits on is closed.
class LockHolder {
public:
  LockHolder(const std::string& path, const std::function<bool(int fd)>& lock) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) {
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_RDWR);
      char taken = fd >= 0 && lock(fd) ? 'y' : 'n';
      (void)!write(ready[1], &taken, 1);
      char ignored = 0;
      (void)!read(release[0], &ignored, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char taken = 'n';
    held_ = read(ready[0], &taken, 1) == 1 && taken == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    if (release_ >= 0) {
      close(release_);
    }
    if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
    }
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool held() const { return held_; }

private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

bool record_lock(int fd, int command, short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return fcntl(fd, command, &range) == 0;
}

class ForeignLock : public platform_testing::ProgramTest {
protected:
  ForeignLock() : ProgramTest("TREELIST", "treelist_lock_") {}

  platform_testing::ChildOutcome run_listing(const std::string& outfile) {
    ChildSetup setup;
    setup.program = binary_;
    setup.arguments = {"0", outfile, folder().string()};
    return run_program(setup);
  }
};

TEST_F(ForeignLock, AnOutputFileLockedByAnyKindOfLockIsInUseAndLeftAsItWas) {
  const fs::path& base = folder();
  const std::string held = (base / "held.csv").string();
  std::ofstream(base / "file.txt") << "x";

  struct Case {
    const char* what;
    std::function<bool(int)> lock;
  };
  const Case cases[] = {
      {"a process's write lock on the whole file (fcntl)",
       [](int fd) { return record_lock(fd, F_SETLK, F_WRLCK, 0, 0); }},
      {"a process's read lock on a few bytes (fcntl)", [](int fd) { return record_lock(fd, F_SETLK, F_RDLCK, 4, 8); }},
      {"a lock taken with lockf", [](int fd) { return lockf(fd, F_TLOCK, 0) == 0; }},
      {"an open file's lock (fcntl F_OFD_SETLK)", [](int fd) { return record_lock(fd, F_OFD_SETLK, F_WRLCK, 0, 0); }},
      {"a lock taken with flock", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }},
  };
  for (const Case& c : cases) {
    std::ofstream(held, std::ios::binary) << "another program's data";
    LockHolder holder(held, c.lock);
    ASSERT_TRUE(holder.held()) << c.what;
    platform_testing::ChildOutcome outcome = run_listing(held);
    EXPECT_EQ(outcome.exit_code, 1) << c.what;
    EXPECT_EQ(outcome.err, "*ERROR* Output file in use <" + held + ">\r\n") << c.what;
    EXPECT_EQ(platform_testing::read_file(held), "another program's data") << c.what;
  }

  // Once no lock is held the same run lists the folder, so the refusals
  // above came from the locks alone.
  platform_testing::ChildOutcome outcome = run_listing(held);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(platform_testing::read_file(held).rfind(",\"\",\"File\",\"txt\",", 0), 0u);
}

} // namespace
