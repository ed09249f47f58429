// The built treelist run as a child process where only POSIX has the means:
// devices kept after an error, locks, links to devices, resource limits, a
// start folder removed under the program, unprivileged runs, and trees too
// deep for a path. The runs every system shares are rows (rows/treelist.rows).
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/deep_tree_posix.h"
#include "test_support/program_test.h"
#include "test_support/unprivileged_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 18 June 1992 at noon UTC.
constexpr std::time_t k1992 = 708868800;

using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;
using platform_testing::expect_bytes;

class TreelistProgram : public platform_testing::ProgramTest {
protected:
  TreelistProgram() : ProgramTest("TREELIST", "treelist_test_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    base_ = folder();
    root_ = base_ / "root";
    fs::create_directory(root_);
  }

  static void set_time(const fs::path& path, std::time_t when) {
    timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  void make_file(const fs::path& relative, std::uint64_t size, std::time_t when = k1992) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), 'x');
    set_time(path, when);
  }

  // A run of the program under test with these arguments, started there.
  ChildSetup start(std::vector<std::string> arguments, const fs::path& directory) const {
    ChildSetup setup;
    setup.program = binary_;
    setup.arguments = std::move(arguments);
    setup.directory = directory.string();
    return setup;
  }

  static ChildOutcome run(const ChildSetup& setup) {
    ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.signal, 0) << "the program must not crash";
    return outcome;
  }

  ChildOutcome run_in_root(std::vector<std::string> arguments) { return run(start(std::move(arguments), root_)); }

  fs::path base_; // the root and the listings written outside it
  fs::path root_; // the tree under test
};

// A whole listing file, its records sorted, so that the set of records can be
// compared whatever order the file system gives.
std::vector<std::string> records_of(const std::string& listing) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the listing does not end with CR LF";
      break;
    }
    records.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

std::string sorted_text(std::vector<std::string> records) {
  std::sort(records.begin(), records.end());
  std::string text;
  for (const std::string& record : records) {
    text += record + "\n";
  }
  return text;
}

TEST_F(TreelistProgram, TheDeleteAfterAnErrorSparesWhatTheRunDidNotCreate) {
  ChildOutcome result = run_in_root({"1", "/dev/null", "no-such-dir"});
  EXPECT_EQ(result.exit_code, 1);
  expect_bytes(result.err, "*ERROR* Search path unknown\r\n", "stderr");
  struct stat status {};
  ASSERT_EQ(lstat("/dev/null", &status), 0) << "/dev/null is still there";
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(TreelistProgram, AFailedWriteIsAnError) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this machine";
  }
  std::ofstream(root_ / "file.txt") << "x";
  ChildOutcome result = run_in_root({"0", "/dev/full"});
  EXPECT_EQ(result.exit_code, 1);
  expect_bytes(result.err, "*ERROR* Could not write output file </dev/full>\r\n", "stderr");
  struct stat status {};
  ASSERT_EQ(lstat("/dev/full", &status), 0) << "/dev/full is still there";
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(TreelistProgram, PathsPastTheSystemsLimitAreRefusedAndTheListingDeleted) {
  std::string name(200, 'd');
  ASSERT_TRUE(platform_testing::make_chain(root_, 25, name, k1992)); // 25 levels of 201 characters: past 4096
  make_file("top.txt", 1);

  ChildOutcome deep = run_in_root({"1", "out.csv"});
  EXPECT_EQ(deep.exit_code, 1);
  expect_bytes(deep.err, "*ERROR* Path too long\r\n", "a tree too deep for its paths");
  EXPECT_FALSE(fs::exists(root_ / "out.csv"));

  ChildOutcome shallow = run_in_root({"0", "out.csv"});
  EXPECT_EQ(shallow.exit_code, 0) << "the root's own files have short paths";
  expect_bytes(platform_testing::read_file((root_ / "out.csv").string()), ",\"\",\"Top\",\"txt\",06/18/92,1\r\n",
               "mode 0 listing");

  ChildSetup started_deep = start({"0", (base_ / "deep.csv").string()}, root_);
  started_deep.descent.assign(25, name);
  ChildOutcome below = run(started_deep);
  EXPECT_EQ(below.exit_code, 1);
  expect_bytes(below.err, "*ERROR* Path too long\r\n", "a start directory past the limit");
  EXPECT_FALSE(fs::exists(base_ / "deep.csv"));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// `depth` directories "d", one inside the other, below the root; at every
// level a directory "e<level>" beside the next "d" holds one file. The names
// differ and the two are made in turns in either order, so that whatever
// order the file system gives (by creation, reversed or by a hash of the
// name), the walk comes back to some levels after the deep side, which it
// may have closed to spare descriptors.
std::vector<std::string> make_forked_chain(const fs::path& top, int depth) {
  std::vector<std::string> records;
  fs::path level = top;
  std::string relative;
  for (int i = 0; i < depth; ++i) {
    // In two steps: GCC 12 at -O3 takes "e" + std::to_string(i) for an
    // overlapping copy (-Wrestrict).
    std::string side = "e";
    side += std::to_string(i);
    fs::create_directories(level / (i % 2 == 0 ? "d" : side));
    fs::create_directories(level / side);
    fs::create_directories(level / "d");
    std::ofstream(level / side / "e.txt").flush();
    timespec times[2] = {{k1992, 0}, {k1992, 0}};
    utimensat(AT_FDCWD, (level / side / "e.txt").c_str(), times, 0);
    records.push_back(",\"" + relative);
    records.back() += side + "/\",\"E\",\"txt\",06/18/92,0";
    level /= "d";
    relative += "d/";
  }
  return records;
}

TEST_F(TreelistProgram, RunningShortOfDescriptorsCostsNoRecords) {
  std::vector<std::string> expected = make_forked_chain(root_, 40);
  // The lowest limits leave no descriptor for the walk at all, or none for
  // one level below the root: those runs end with the one error that says
  // so, wherever they run short; from a few more on, every run is complete.
  bool completed = false;
  // The sanitizers' own checks need spare descriptors of their own (a pipe
  // to test whether memory can be read) and report false faults when the
  // program has none left: those limits, up to the first at which the walk
  // completes with none to spare, are left to the plain build.
  for (rlim_t limit = kAddressSanitizer ? 9 : 4; limit <= 12; ++limit) {
    ChildSetup child = start({"1", (base_ / "out.csv").string(), root_.string()}, root_);
    child.descriptor_limit = limit;
    ChildOutcome result = run(child);
    std::string what = "descriptor limit " + std::to_string(limit);
    if (result.exit_code == 0) {
      completed = true;
      expect_bytes(result.err, "", what + ": stderr");
      expect_bytes(sorted_text(records_of(platform_testing::read_file((base_ / "out.csv").string()))),
                   sorted_text(expected), what + ": records");
    } else {
      EXPECT_FALSE(completed) << what << ": a run with fewer descriptors completed";
      EXPECT_EQ(result.exit_code, 1) << what;
      expect_bytes(result.err, "*ERROR* Directory tree too deep\r\n", what + ": stderr");
      EXPECT_FALSE(fs::exists(base_ / "out.csv")) << what;
    }
    EXPECT_TRUE(limit > 4 || result.exit_code == 1) << "four descriptors leave none for the walk";
    fs::remove(base_ / "out.csv");
  }
  EXPECT_TRUE(completed) << "forty levels need no descriptor each";
}

TEST_F(TreelistProgram, AChainAsDeepAsPathsAllowIsListedWithFewDescriptorsAndLittleMemory) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the 64 MiB this run allows";
  }
  // Building and removing the chain takes one descriptor per level here.
  rlimit descriptors{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &descriptors), 0);
  if (descriptors.rlim_max != RLIM_INFINITY && descriptors.rlim_max < 2200) {
    GTEST_SKIP() << "this process may open only " << descriptors.rlim_max << " files, too few to remove the chain";
  }
  descriptors.rlim_cur = descriptors.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &descriptors), 0);

  // One-letter names, as deep as the path of the file at the bottom may go.
  const int depth = static_cast<int>((4095 - root_.string().size() - std::string("/bottom.txt").size()) / 2);
  ASSERT_GE(depth, 2000);
  ASSERT_TRUE(platform_testing::make_chain(root_, depth, "d", k1992));
  std::string deepest;
  for (int i = 0; i < depth; ++i) {
    deepest += "d/";
  }
  ChildSetup child = start({"1", (base_ / "out.csv").string(), root_.string()}, root_);
  child.descriptor_limit = 1024;
  child.memory_limit = rlim_t{64} << 20;
  ChildOutcome result = run(child);
  EXPECT_EQ(result.exit_code, 0);
  expect_bytes(result.err, "", "stderr");
  expect_bytes(platform_testing::read_file((base_ / "out.csv").string()),
               ",\"" + deepest + "\",\"Bottom\",\"txt\",06/18/92,0\r\n",
               std::to_string(depth) + " levels, no part of the path cut");
}

TEST_F(TreelistProgram, AnOutputFileThatAnotherRunHoldsIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::string outfile;
    int code;
    std::string err;
  };
  const std::string held = (root_ / "held.csv").string();
  std::ofstream(held) << "another run's listing";
  make_file("file.txt", 1);
  const Case cases[] = {
      {"a regular file: refused, neither emptied nor deleted", held, 1,
       "*ERROR* Output file in use <" + held + ">\r\n"},
      {"a device is never locked: any number of runs may share it", "/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    int fd = open(c.outfile.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << c.outfile;
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << c.outfile;
    ChildOutcome result = run_in_root({"0", c.outfile});
    close(fd);
    EXPECT_EQ(result.exit_code, c.code) << c.what;
    expect_bytes(result.err, c.err, c.what);
  }
  expect_bytes(platform_testing::read_file(held), "another run's listing", "the held file");
}

TEST_F(TreelistProgram, AStartDirectoryThatIsGoneIsAnError) {
  fs::create_directory(root_ / "gone");
  ChildSetup child = start({"1", (base_ / "out.csv").string(), root_.string()}, root_ / "gone");
  child.remove_start_directory = true;
  ChildOutcome result = run(child);
  EXPECT_EQ(result.exit_code, 1);
  expect_bytes(result.err, "*ERROR* Current directory unknown\r\n", "stderr");
  EXPECT_FALSE(fs::exists(base_ / "out.csv")) << "nothing is created";
}

TEST_F(TreelistProgram, UnreadableDirectories) {
  // Permissions bind only a user without privileges; the child runs as one.
  fs::permissions(base_, fs::perms::all);
  fs::permissions(root_, fs::perms::all);
  make_file("seen.txt", 1);
  make_file("locked/hidden.txt", 1);
  fs::permissions(root_ / "locked", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);

  ChildSetup child = start({"1", "out.csv"}, root_);
  child.unprivileged = geteuid() == 0;
  if (child.unprivileged) {
    platform_testing::NobodysCopy copy = platform_testing::copy_for_nobody(binary_, base_);
    if (copy.path.empty()) {
      GTEST_SKIP() << copy.why_not;
    }
    child.program = copy.path;
  }
  ChildOutcome walked = run(child);
  EXPECT_EQ(walked.exit_code, 0);
  expect_bytes(platform_testing::read_file((root_ / "out.csv").string()), ",\"\",\"Seen\",\"txt\",06/18/92,1\r\n",
               "a subdirectory that cannot be read holds nothing to list");

  child.arguments = {"1", "out.csv", "locked"};
  ChildOutcome refused = run(child);
  EXPECT_EQ(refused.exit_code, 1);
  expect_bytes(refused.err, "*ERROR* Search path unreadable\r\n", "a search root that cannot be read");
  EXPECT_FALSE(fs::exists(root_ / "out.csv"));
}

} // namespace
