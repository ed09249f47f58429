// The walk over a tree held in memory that changes while it is walked, as
// another process may change it: every directory that did not change is
// listed once, nothing outside the search root is listed, and a level found
// again after it was closed is taken only where it is the same directory.
#include "walk.h"

#include "platform_testing/bytes.h"
#include "platform_testing/memory_file_system.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform_testing::crlf;
using platform_testing::MemoryFileSystem;
using treelist::Mode;
using treelist::WalkOutcome;

const platform::DosDate kDate = platform::make_dos_date(1992, 6, 18);
constexpr int kWidth = 40;

std::string two_digits(int i) {
  std::string digits = std::to_string(i);
  return digits.size() < 2 ? "0" + digits : digits;
}

// The subdirectory s<i> of `base` (below /r/), which holds x<i>/f of i bytes.
void add_subtree(MemoryFileSystem& fs, const std::string& base, int i) {
  platform_testing::FileInfo info;
  info.size = static_cast<std::uint64_t>(i);
  info.date = kDate;
  fs.add_file("/r/" + base + "s" + two_digits(i) + "/x" + two_digits(i) + "/f", info);
}

std::string records_of(const std::string& base, const std::vector<int>& listed) {
  std::string records = ",\"\",\"Top\",\"\",06/18/92,100\n";
  for (int i : listed) {
    records += ",\"" + base + "s" + two_digits(i) + "/x" + two_digits(i) + "/\",\"F\",\"\",06/18/92," +
               std::to_string(i) + "\n";
  }
  return records;
}

std::vector<int> range(int from, int to) {
  std::vector<int> numbers;
  for (int i = from; i < to; ++i) {
    numbers.push_back(i);
  }
  return numbers;
}

std::vector<int> without(std::vector<int> numbers, int left_out) {
  std::erase(numbers, left_out);
  return numbers;
}

struct Case {
  const char* what;
  std::size_t descriptors;
  const char* when; // the directory whose opening makes the change
  std::function<void(MemoryFileSystem&, const std::string& base)> change; // base: where the forty lie, below /r/
  WalkOutcome outcome;
  std::vector<int> listed;
  const char* failed = ""; // below base, for a walk that could not read on
};

TEST(WalkUnderChange, UnchangedDirectoriesAreListedOnceAndNothingOutsideTheRoot) {
  const std::size_t all = MemoryFileSystem::kUnlimited;
  const Case cases[] = {
      {"the subdirectory walked first removed at the 20th", all, "s19",
       [](MemoryFileSystem& fs, const std::string& base) { fs.remove("/r/" + base + "s00"); }, WalkOutcome::kComplete,
       range(0, kWidth)},
      {"six added at the 20th, which come at the end", all, "s19",
       [](MemoryFileSystem& fs, const std::string& base) {
         for (int i = kWidth; i < kWidth + 6; ++i) {
           add_subtree(fs, base, i);
         }
       },
       WalkOutcome::kComplete, range(0, kWidth + 6)},
      {"one not reached yet removed, and passed over", all, "s19",
       [](MemoryFileSystem& fs, const std::string& base) { fs.remove("/r/" + base + "s30"); }, WalkOutcome::kComplete,
       without(range(0, kWidth), 30)},
      {"the root renamed", all, "s19", [](MemoryFileSystem& fs, const std::string&) { fs.rename("/r", "/moved"); },
       WalkOutcome::kComplete, range(0, kWidth)},
      {"the root replaced by a link to another tree", all, "s19",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.rename("/r", "/moved");
         fs.add_link("/r", "/other");
       },
       WalkOutcome::kComplete, range(0, kWidth)},
      // Three descriptors: the root, the level of the forty and one below;
      // the level of the forty is closed for every x<i> and found again after.
      {"closed: one before removed and one added", 3, "x04",
       [](MemoryFileSystem& fs, const std::string& base) {
         fs.remove("/r/" + base + "s02");
         add_subtree(fs, base, kWidth);
       },
       WalkOutcome::kComplete, range(0, kWidth + 1)},
      {"closed: another directory under its name is passed over",
       3,
       "x04",
       [](MemoryFileSystem& fs, const std::string& base) {
         fs.rename("/r/w", "/w-old"); // w/ is the level that can be closed
         add_subtree(fs, base, 50);
       },
       // The new w/ comes at the end of the root, as any directory added.
       WalkOutcome::kComplete,
       {0, 1, 2, 3, 4, 50}},
      {"closed: the subdirectory it was in removed with what it held, so where it stood is lost", 3, "x04",
       [](MemoryFileSystem& fs, const std::string& base) { fs.remove("/r/" + base + "s04"); }, WalkOutcome::kReadFailed,
       range(0, 4), ""},
  };
  for (const std::string base : {"", "w/"}) {
    for (const Case& c : cases) {
      if (base.empty() && c.descriptors != all) {
        continue; // the search root is never closed
      }
      MemoryFileSystem fs;
      platform_testing::FileInfo top;
      top.size = 100;
      top.date = kDate;
      fs.add_file("/r/top", top);
      for (int i = 0; i < kWidth; ++i) {
        add_subtree(fs, base, i);
      }
      fs.add_file("/other/s00/x00/f");
      fs.add_file("/other/elsewhere");
      fs.on_open(c.when, [&fs, &c, &base] { c.change(fs, base); });
      fs.limit_descriptors(c.descriptors);

      platform_testing::MemorySink sink;
      treelist::WalkResult result;
      {
        platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, 16);
        result =
            treelist::walk(fs.open_directory("/r/"), treelist::Listing{Mode::kWholeTree, "/r/", {}}, fs.style(), out);
      }
      std::string where = std::string(c.what) + ", forty in /r/" + base;
      EXPECT_EQ(result.outcome, c.outcome) << where;
      EXPECT_EQ(platform_testing::byte_difference(sink.data(), crlf(records_of(base, c.listed))), "") << where;
      if (c.outcome == WalkOutcome::kReadFailed) {
        EXPECT_EQ(result.directory, base + c.failed) << where;
      }
      EXPECT_EQ(fs.open_descriptors(), 0u) << where;
    }
  }
}

} // namespace
