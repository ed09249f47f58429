// The walk on the host's file system under descriptor limits, which are a
// POSIX resource limit.
#include "walk.h"
#include "walk_chain.h"

#include "platform/file_system.h"
#include "platform/text_stream.h"
#include "platform_testing/bytes.h"
#include "platform_testing/memory_stream.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace walk_chain;

using platform_testing::crlf;
using treelist::Mode;
using treelist::WalkOutcome;

// The same chain on the host, under a descriptor limit that leaves room for
// the root and one level, then for one more.
TEST(Walk, OnTheHostTheDirectoryBeingDescendedFromIsNeverClosedEither) {
  namespace stdfs = std::filesystem;
  setenv("TZ", "UTC", 1);
  tzset();
  const platform_testing::TemporaryFolder folder("treelist_walk_");
  const stdfs::path& root = folder.path();
  const std::pair<const char*, int> files[] = {{"top", 1}, {"a/fa", 2}, {"a/b/fb", 3}, {"a/b/c/fc", 4}};
  for (const auto& [name, size] : files) {
    stdfs::path path = root / name;
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), 'x');
    const timespec times[2] = {{708868800, 0}, {708868800, 0}}; // 1992-06-18 12:00 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  const std::string root_text = root.string() + "/";

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  for (int fd = lowest_free; fd < lowest_free + 3; ++fd) {
    ASSERT_TRUE(fcntl(fd, F_GETFD) < 0 && errno == EBADF) << "descriptor " << fd << " is free for the walk";
  }

  struct Case {
    rlim_t walk_descriptors;
    WalkOutcome outcome;
    std::string records;
  };
  // Unlimited first: the sanitizers check an object's type with the help of
  // descriptors of their own the first time they see it, and would find none
  // left under the tight limits.
  const Case cases[] = {
      {RLIM_INFINITY, WalkOutcome::kComplete, kChainAll},
      {2, WalkOutcome::kTooDeep, std::string(kChainTop) + kChainA},
      {3, WalkOutcome::kComplete, kChainAll},
  };
  for (const Case& c : cases) {
    platform_testing::MemorySink sink;
    WalkOutcome outcome{};
    {
      platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, 16);
      rlimit tight = saved;
      if (c.walk_descriptors != RLIM_INFINITY) {
        tight.rlim_cur = static_cast<rlim_t>(lowest_free) + c.walk_descriptors;
      }
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
      platform::FileSystem& fs = platform::host_file_system();
      outcome = treelist::walk(fs.open_directory(root_text), treelist::Listing{Mode::kWholeTree, root_text, {}},
                               fs.style(), out)
                    .outcome;
      ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    }
    EXPECT_EQ(outcome, c.outcome) << c.walk_descriptors << " descriptors";
    EXPECT_EQ(platform_testing::byte_difference(sink.data(), crlf(c.records)), "")
        << c.walk_descriptors << " descriptors";
    int next_free = dup(0);
    close(next_free);
    EXPECT_EQ(next_free, lowest_free) << "every directory the walk opened is closed again";
  }
}

} // namespace
