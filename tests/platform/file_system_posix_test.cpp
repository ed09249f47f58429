/*
 * Checks the host file system on POSIX against real trees in a temporary folder: how searches
 * classify and filter entries, how paths resolve, how files and subdirectories open, and how
 * failures are told apart. The fixture makes a fresh folder for each test and fixes the time zone,
 * since file times are turned into DOS dates. Its search helper runs a whole pass and gathers the
 * entries by name, because the order in which a directory yields them is not fixed. The last two
 * tests strain the backend with a large directory read by overlapping searches and with a process
 * that has no descriptor left.
 */
#include "platform/file_system.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace platform;

class HostFileSystem : public ::testing::Test {
protected:
  void SetUp() override {
    // The dates checked are local ones. The time 708825600 is exactly midnight UTC at the start of
    // 18 June 1992, so a zone west of it would give the 17th. The call to tzset makes the new
    // value take effect.
    setenv("TZ", "UTC", 1);
    tzset();
    folder_.emplace("platform_fs_");
    root_ = folder_->path();
  }

  // An mtime of 0 leaves the time the writing gave. A failed assertion in here returns from this
  // helper only, and the calling test goes on.
  static void write_file(const fs::path& path, const std::string& data, std::time_t mtime = 0) {
    // The stream is a temporary, closed at the end of this statement. Were it still open when
    // utimes runs, a later flush would set the modification time anew.
    std::ofstream(path, std::ios::binary) << data;
    if (mtime != 0) {
      timeval times[2] = {{mtime, 0}, {mtime, 0}};
      ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
  }

  std::map<std::string, FindEntry> search(std::uint8_t mask) {
    auto directory = std::move(host_file_system().open_directory(root_.string()).directory);
    EXPECT_NE(directory, nullptr);
    std::map<std::string, FindEntry> found;
    FindEntry entry;
    // EXPECT_NE does not stop the function, so the loop has to guard against a null directory
    // itself.
    while (directory && directory->next(mask, entry) == SearchStep::kFound) {
      // The key is a copy of the name. The stored entry's own name does not own its characters, so
      // tests should go by the key.
      found[std::string(entry.name)] = entry;
    }
    return found;
  }

  std::optional<platform_testing::TemporaryFolder> folder_;
  fs::path root_;
};

TEST_F(HostFileSystem, SearchClassifiesEveryKindOfEntry) {
  write_file(root_ / "plain.txt", "12345", 708825600); // 18 June 1992
  write_file(root_ / ".hidden", "");
  fs::create_directory(root_ / "sub");
  fs::create_directory(root_ / ".git");
  ASSERT_EQ(mkfifo((root_ / "pipe").c_str(), 0600), 0);
  fs::create_directory_symlink(root_ / "sub", root_ / "to_sub");
  fs::create_symlink(root_ / "plain.txt", root_ / "to_plain");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");

  auto all = search(kAttrAll);
  // These are the eight entries made above, so "." and ".." are not among the results.
  ASSERT_EQ(all.size(), 8u);
  // A leading dot means hidden. A link to a directory is marked as directory and system, a link to
  // a file counts as that file, and a pipe or a link that leads nowhere is system.
  const std::map<std::string, int> expected = {
      {"plain.txt", 0},        {".hidden", kAttrHidden},
      {"sub", kAttrDirectory}, {".git", kAttrDirectory | kAttrHidden},
      {"pipe", kAttrSystem},   {"to_sub", kAttrDirectory | kAttrSystem},
      {"to_plain", 0},         {"dangling", kAttrSystem},
  };
  for (const auto& [name, attributes] : expected) {
    ASSERT_TRUE(all.count(name)) << name;
    EXPECT_EQ(all[name].attributes, attributes) << name;
  }
  EXPECT_EQ(all["plain.txt"].size, 5u);
  EXPECT_EQ(all["plain.txt"].date.word, make_dos_date(1992, 6, 18).word);
  EXPECT_EQ(all["to_plain"].size, 5u) << "a link to a file is the file it leads to";
  EXPECT_EQ(all["to_plain"].id, all["plain.txt"].id);

  // Plain files come whatever the mask, while hidden and system entries need their bits in it.
  // That leaves out .hidden, .git, pipe, to_sub and dangling, five of the eight.
  auto directories = search(kAttrDirectory);
  EXPECT_EQ(directories.size(), 3u); // plain.txt, to_plain and sub
  EXPECT_TRUE(directories.count("sub"));
  EXPECT_FALSE(directories.count(".git"));
  EXPECT_FALSE(directories.count("to_sub"));
}

// A pass over the files gives every file with its details and no
// directory, and tells afterwards whether it left out one to enter: hidden
// directories and links to directories are none.
TEST_F(HostFileSystem, AFilesSearchTellsWhetherItPassedOverASubdirectory) {
  write_file(root_ / "plain.txt", "hello");
  write_file(root_ / ".hidden", "x");
  fs::create_directory(root_ / ".git");
  // The links' target lies outside both places searched, so it cannot count as a subdirectory of
  // either.
  fs::create_directory(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "to_dir");
  struct Case {
    const char* what;
    bool with_subdirectory;
  };
  for (const Case& c : {Case{"hidden directories and links alone", false}, Case{"and a plain one", true}}) {
    fs::path place = root_ / (c.with_subdirectory ? "with" : "without");
    fs::create_directory(place);
    write_file(place / "plain.txt", "hello");
    fs::create_directory(place / ".git");
    fs::create_directory_symlink(root_ / "elsewhere", place / "to_dir");
    if (c.with_subdirectory) {
      fs::create_directory(place / "sub");
    }
    auto directory = std::move(host_file_system().open_directory(place.string()).directory);
    ASSERT_NE(directory, nullptr);
    std::map<std::string, std::uint64_t> files;
    FindEntry entry;
    // The pass must run to its end before the question below is asked, since a subdirectory may be
    // the last entry read.
    while (directory->next(kAttrFiles, entry) == SearchStep::kFound) {
      EXPECT_EQ(entry.attributes & kAttrDirectory, 0) << c.what << ": " << entry.name;
      files[std::string(entry.name)] = entry.size;
    }
    EXPECT_EQ(files, (std::map<std::string, std::uint64_t>{{"plain.txt", 5}})) << c.what;
    EXPECT_EQ(directory->passed_over_subdirectory(), c.with_subdirectory) << c.what;
    // The answer belongs to one pass: after a restart it is false until the new pass meets a
    // subdirectory, even in the place that has one.
    directory->restart();
    EXPECT_FALSE(directory->passed_over_subdirectory()) << c.what << ": a restart starts the count over";
  }
}

TEST_F(HostFileSystem, SubdirectoryOpensByNameAndNeverThroughALink) {
  fs::create_directories(root_ / "sub");
  write_file(root_ / "sub" / "inner", "x");
  fs::create_directory_symlink(root_ / "sub", root_ / "link");
  auto directory = std::move(host_file_system().open_directory(root_.string()).directory);
  ASSERT_NE(directory, nullptr);
  auto sub = std::move(directory->open_subdirectory("sub").directory);
  ASSERT_NE(sub, nullptr);
  FindEntry entry;
  ASSERT_EQ(sub->next(kAttrAll, entry), SearchStep::kFound);
  EXPECT_EQ(entry.name, "inner");
  EXPECT_EQ(sub->next(kAttrAll, entry), SearchStep::kEnd);
  // The link leads to a directory that opens under its own name, yet it is refused. A walk that
  // followed links could come round to a directory it is already in.
  EXPECT_EQ(directory->open_subdirectory("link").directory, nullptr);
  EXPECT_EQ(directory->open_subdirectory("missing").directory, nullptr);
}

TEST_F(HostFileSystem, ResolveGivesTheCanonicalFormAndLeavesTheCurrentDirectory) {
  fs::create_directories(root_ / "a" / "b");
  fs::create_directory_symlink(root_ / "a", root_ / "alias");
  auto before = host_file_system().current_directory();
  ASSERT_TRUE(before);
  // The link has to be followed before ".." is applied: alias/b is a/b, whose parent is a.
  // Shortening the text alone would leave "alias", which is not the canonical name.
  EXPECT_EQ(host_file_system().resolve_directory((root_ / "alias" / "b" / "..").string()).path, (root_ / "a").string());
  EXPECT_EQ(host_file_system().resolve_directory((root_ / "missing").string()).path, std::nullopt);
  EXPECT_EQ(host_file_system().current_directory(), before);
}

TEST_F(HostFileSystem, OpenForReadingRefusesDirectoriesAndReportsTheDate) {
  // POSIX lets a directory be opened for reading, so this refusal does not come from the open call
  // by itself.
  EXPECT_EQ(host_file_system().open_read(root_.string()), nullptr);
  EXPECT_EQ(host_file_system().open_read((root_ / "missing").string()), nullptr);
  // Day 200 of 1970 lies before the first date a DOS date can hold, so it is reported as 1 January
  // 1980.
  write_file(root_ / "old", "", 86400 * 200); // 1970
  auto input = host_file_system().open_read((root_ / "old").string());
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->date().word, make_dos_date(1980, 1, 1).word);
  char byte;
  EXPECT_EQ(input->read(&byte, 1), 0);
}

} // namespace

namespace {

TEST_F(HostFileSystem, SearchReadsLargeDirectoriesOnWhereAnotherSearchTookTheBuffer) {
  // More entries than one block of the search holds; a second search of the
  // same directory, as a walk's deeper level would, takes the shared buffer
  // over every few hundred entries, and the first reads on from where it stood.
  for (int i = 0; i < 3000; ++i) {
    // The size follows from the number in the name, so details paired with the wrong entry show:
    // file_10.txt holds 10 % 7 = 3 bytes.
    write_file(root_ / ("file_" + std::to_string(i) + ".txt"), std::string(static_cast<std::size_t>(i % 7), 'x'));
  }
  fs::create_directory(root_ / "sub");
  auto directory = std::move(host_file_system().open_directory(root_.string()).directory);
  ASSERT_NE(directory, nullptr);
  std::set<std::string> names;
  std::size_t directories = 0;
  FindEntry entry;
  while (directory->next(kAttrAll, entry) == SearchStep::kFound) {
    if (entry.attributes & kAttrDirectory) {
      ++directories;
      EXPECT_EQ(entry.id, FileId{}) << "a directory comes by name alone";
    } else {
      EXPECT_TRUE(names.insert(std::string(entry.name)).second) << entry.name << " came twice";
      // Skips "file_", and stoi stops at the dot: "file_12.txt" gives 12.
      int number = std::stoi(std::string(entry.name.substr(5)));
      EXPECT_EQ(entry.size, static_cast<std::uint64_t>(number % 7)) << entry.name;
    }
    // True at 1, 701, 1401, 2101 and 2801 names, so the first search is interrupted at its start
    // and again deep inside the directory.
    if (names.size() % 700 == 1) {
      auto other = std::move(host_file_system().open_directory(root_.string()).directory);
      ASSERT_NE(other, nullptr);
      std::size_t other_entries = 0;
      FindEntry other_entry;
      while (other->next(kAttrAll, other_entry) == SearchStep::kFound) {
        ++other_entries;
      }
      // The 3000 files and the one subdirectory.
      EXPECT_EQ(other_entries, 3001u);
    }
  }
  EXPECT_EQ(names.size(), 3000u);
  EXPECT_EQ(directories, 1u);
}

TEST_F(HostFileSystem, OpeningASubdirectoryTellsRunningOutOfDescriptorsApart) {
  fs::create_directory(root_ / "sub");
  auto directory = std::move(host_file_system().open_directory(root_.string()).directory);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->open_subdirectory("missing").failure, OpenFailure::kUnavailable);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor, which is closed again at once. The limit is one above
  // the highest number allowed: if 5 is the lowest free, a limit of 5 permits 0 to 4, all taken,
  // and the next opening must fail. The parent directory has to be open before this is measured.
  int lowest_free = dup(0);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one back
  // without privileges.
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  DirectoryOpening opening = directory->open_subdirectory("sub");
  // The limit is restored before the outcome is checked, so that a failed check does not leave the
  // rest of the run without descriptors.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(opening.directory, nullptr);
  EXPECT_EQ(opening.failure, OpenFailure::kExhausted);
  // The same directory object opens the subdirectory once descriptors are free again, so the
  // failure did it no lasting harm.
  EXPECT_NE(directory->open_subdirectory("sub").directory, nullptr);
}

} // namespace
