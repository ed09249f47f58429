/*
 * Puts a fault-injecting layer over the host's file system and checks that exactly the chosen
 * calls fail while the rest reach the disk. The calls are numbered from 1 across the file system
 * and the files and directories opened through it, so a fault set beforehand can strike any of
 * them. The fixture's exercise makes a fixed sequence of calls and returns their outcomes in the
 * same order, which lets a test match a result's position with a call's number. Other tests set a
 * limit on output, a fault for one operation, or the reason a failed opening gives.
 */
#include "platform_testing/faulty_file_system.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SearchStep;
using platform_testing::FaultyFileSystem;

class FaultyFileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = fs::current_path();
    root_ = folder_.path();
    // The subdirectory is there for open_subdirectory, and it also gives a search of the root
    // something to find when no file exists.
    fs::create_directories(root_ / "sub");
  }
  void TearDown() override { fs::current_path(saved_); }

  // One of each call, in a fixed order; a call whose object a failure took
  // away is passed over. Gives, per call made, its operation and whether it worked.
  std::vector<std::pair<std::string, bool>> exercise(FaultyFileSystem& faulty) {
    std::vector<std::pair<std::string, bool>> results;
    // Notes must be taken in the order the calls are made, since the tests take result i for call
    // i + 1.
    auto note = [&](const char* operation, bool ok) { results.emplace_back(operation, ok); };
    std::string file = (root_ / "a.txt").string();
    auto out = std::move(faulty.open_write(file).file);
    note("open_write", out != nullptr);
    if (out != nullptr) {
      note("write", out->write("hello", 5));
    }
    // The comma expression notes the opening even when it failed, and its last part alone decides
    // whether the body runs.
    if (auto in = faulty.open_read(file); note("open_read", in != nullptr), in != nullptr) {
      char buffer[16];
      // A count of zero passes as well, since only a negative one is a failure here.
      note("read", in->read(buffer, sizeof buffer) >= 0);
    }
    note("current_directory", faulty.current_directory().has_value());
    note("resolve_directory", faulty.resolve_directory(root_.string()).path.has_value());
    if (auto directory = std::move(faulty.open_directory(root_.string()).directory);
        note("open_directory", directory != nullptr), directory != nullptr) {
      platform::FindEntry entry;
      note("next", directory->next(platform::kAttrAll, entry) == SearchStep::kFound);
      auto sub = directory->open_subdirectory("sub");
      note("open_subdirectory", sub.directory != nullptr);
    }
    if (out != nullptr) {
      // Seen once it is closed: some systems remove a file at its last close.
      out->discard();
      // The result is held back so that discard, call 10 of a full run, is noted before close,
      // call 11, although its effect is checked after the close.
      bool closed = out->close();
      note("discard", !fs::exists(file));
      note("close", closed);
    }
    return results;
  }

  fs::path saved_;
  platform_testing::TemporaryFolder folder_{"faulty_fs_"};
  fs::path root_;
};

TEST_F(FaultyFileSystemTest, WithoutAFaultEveryCallReachesTheFileSystemAndIsCounted) {
  FaultyFileSystem faulty(platform::host_file_system());
  auto results = exercise(faulty);
  ASSERT_EQ(results.size(), 11U);
  ASSERT_EQ(faulty.calls(), results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(results[i].second) << results[i].first;
    // A log entry may carry an argument after the operation, as in "open_subdirectory sub", so
    // only its beginning is compared.
    EXPECT_EQ(faulty.call_log()[i].substr(0, results[i].first.size()), results[i].first);
  }
  EXPECT_FALSE(faulty.failed_any());
  EXPECT_FALSE(fs::exists(root_ / "a.txt"));
}

TEST_F(FaultyFileSystemTest, TheNthCallAloneFailsForEveryN) {
  for (std::size_t n = 1; n <= 11; ++n) {
    // The file is there already, so reading it does not hang on the writing.
    std::FILE* seed = std::fopen((root_ / "a.txt").string().c_str(), "w");
    ASSERT_NE(seed, nullptr);
    std::fclose(seed);
    FaultyFileSystem faulty(platform::host_file_system());
    faulty.fail_call(n);
    auto results = exercise(faulty);
    // A failed opening shortens the run: with n = 1 there is no write, discard or close, which
    // leaves 8 calls. The failing call itself is still noted, so there are at least n results.
    ASSERT_GE(results.size(), n);
    ASSERT_EQ(faulty.calls(), results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].second, i + 1 != n)
          << "fault at call " << n << ", call " << i + 1 << " " << results[i].first;
    }
    EXPECT_TRUE(faulty.failed_any());
    // The file outlives the run when the fault hit open_write or discard. Removing one that is
    // already gone is no error.
    fs::remove(root_ / "a.txt");
  }
}

TEST_F(FaultyFileSystemTest, FromThenOnEveryLaterCallFailsToo) {
  FaultyFileSystem faulty(platform::host_file_system());
  // Calls 1 to 3 are open_write, write and open_read. From read on everything made fails, and next
  // and open_subdirectory are not reached because open_directory gave nothing.
  faulty.fail_call(4, true);
  auto results = exercise(faulty);
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].second, i < 3) << results[i].first;
  }
}

TEST_F(FaultyFileSystemTest, AFullDiskRefusesTheWriteThatDoesNotFitAndEveryLaterOne) {
  FaultyFileSystem faulty(platform::host_file_system());
  // The first 6 bytes fit. Another 6 would make 12, so that write is refused whole. The single
  // byte after it would fit at 7, yet it fails too, because the disk stays full once it has
  // refused.
  faulty.limit_output(10);
  std::string file = (root_ / "full.txt").string();
  auto out = std::move(faulty.open_write(file).file);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->write("123456", 6));
  EXPECT_FALSE(out->write("789012", 6));
  EXPECT_FALSE(out->write("7", 1));
  EXPECT_TRUE(out->close());
  EXPECT_EQ(fs::file_size(file), 6U);
}

TEST_F(FaultyFileSystemTest, TheNthCallOfOneOperationFailsAndNoOtherCallCounts) {
  // With the subdirectory these make four entries, so three steps cannot reach the end of the
  // search.
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    std::FILE* file = std::fopen((root_ / name).string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  FaultyFileSystem faulty(platform::host_file_system());
  // The count runs over next alone: opening the directory and the subdirectory first does not move
  // it. The third step finds an entry again, so the error does not end the search.
  faulty.fail_operation("next", 2);
  auto directory = std::move(faulty.open_directory(root_.string()).directory);
  ASSERT_NE(directory, nullptr);
  ASSERT_NE(directory->open_subdirectory("sub").directory, nullptr);
  platform::FindEntry entry;
  std::vector<SearchStep> steps;
  steps.reserve(3);
  for (int i = 0; i < 3; ++i) {
    steps.push_back(directory->next(platform::kAttrAll, entry));
  }
  EXPECT_EQ(steps, (std::vector<SearchStep>{SearchStep::kFound, SearchStep::kError, SearchStep::kFound}));
  EXPECT_TRUE(faulty.resolve_directory(root_.string()).path.has_value());
}

TEST_F(FaultyFileSystemTest, AFailedSubdirectoryGivesTheChosenReason) {
  FaultyFileSystem faulty(platform::host_file_system());
  auto directory = std::move(faulty.open_directory(root_.string()).directory);
  ASSERT_NE(directory, nullptr);
  faulty.open_failure(platform::OpenFailure::kExhausted);
  // Counting from the calls made so far aims at the very next one, here call 2 after
  // open_directory.
  faulty.fail_call(faulty.calls() + 1);
  auto opening = directory->open_subdirectory("sub");
  EXPECT_EQ(opening.directory, nullptr);
  EXPECT_EQ(opening.failure, platform::OpenFailure::kExhausted);
  EXPECT_EQ(faulty.call_log().back(), "open_subdirectory sub");
  EXPECT_NE(directory->open_subdirectory("sub").directory, nullptr) << "only that one call fails";
}

} // namespace
