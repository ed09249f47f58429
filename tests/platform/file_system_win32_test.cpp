// The Windows file system backend's DOS forms of directories: drive letter in
// upper case, backslashes, the names in the case the file system holds them,
// a trailing backslash only at the root, and a drive's own current directory
// (its =X: entry) for a path with a drive and no leading backslash.
#include "platform/file_system.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::OpenFailure;

// Upper case, as a caller might write it.
std::string shouted(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

class DirectoryForms : public ::testing::Test {
protected:
  void SetUp() override {
    // Its name in mixed case, so that a case taken from the caller shows.
    base_ = folder_.path();
    fs::create_directories(base_ / "Sub" / "Deep");
    std::ofstream(base_ / "file.txt") << "x";
    drive_ = base_.string().substr(0, 2);
    wchar_t here[MAX_PATH + 1];
    start_ = std::wstring(here, ::GetCurrentDirectoryW(MAX_PATH + 1, here));
  }
  void TearDown() override { ::SetCurrentDirectoryW(start_.c_str()); }

  platform_testing::TemporaryFolder folder_{"DirForm"};
  fs::path base_;
  std::string drive_; // "C:", the drive of the temporary folder
  std::wstring start_;
};

TEST_F(DirectoryForms, ResolvedByNameWithEachDrivesOwnDirectory) {
  const std::string base = base_.string();
  // The drive's own current directory is the base, while the current drive
  // is another one.
  ASSERT_NE(::SetEnvironmentVariableW(fs::path("=" + drive_).wstring().c_str(), base_.wstring().c_str()), 0);
  ASSERT_NE(::SetCurrentDirectoryW(L"Z:\\"), 0);
  struct Case {
    std::string path;
    std::optional<std::string> expected;
    OpenFailure failure;
  };
  const Case cases[] = {
      {base, base, OpenFailure::kNone},
      {shouted(base) + "\\SUB\\", base + "\\Sub", OpenFailure::kNone},
      {drive_ + "Sub\\Deep", base + "\\Sub\\Deep", OpenFailure::kNone},
      {drive_, base, OpenFailure::kNone},
      {drive_ + "..", base_.parent_path().string(), OpenFailure::kNone},
      {shouted(base) + "/sub/./deep/..", base + "\\Sub", OpenFailure::kNone},
      {drive_ + "\\", drive_ + "\\", OpenFailure::kNone},
      {"\\", "Z:\\", OpenFailure::kNone},
      {drive_ + "Missing", std::nullopt, OpenFailure::kUnavailable},
      {drive_ + "file.txt", std::nullopt, OpenFailure::kUnavailable},
  };
  for (const Case& c : cases) {
    platform::DirectoryResolution resolved = platform::host_file_system().resolve_directory(c.path);
    EXPECT_EQ(resolved.path, c.expected) << c.path;
    EXPECT_EQ(resolved.failure, c.failure) << c.path;
  }
  // Nothing was made current on the way.
  wchar_t here[MAX_PATH + 1];
  EXPECT_EQ(std::wstring(here, ::GetCurrentDirectoryW(MAX_PATH + 1, here)), L"Z:\\");
}

TEST_F(DirectoryForms, TheCurrentDirectoryInTheCaseTheFileSystemHolds) {
  ASSERT_NE(::SetCurrentDirectoryW(fs::path(shouted(base_.string()) + "\\SUB\\").wstring().c_str()), 0);
  EXPECT_EQ(platform::host_file_system().current_directory(), base_.string() + "\\Sub");
  ASSERT_NE(::SetCurrentDirectoryW(fs::path(drive_ + "\\").wstring().c_str()), 0);
  EXPECT_EQ(platform::host_file_system().current_directory(), drive_ + "\\");
}

} // namespace
