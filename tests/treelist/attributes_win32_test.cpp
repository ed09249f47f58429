// treelist on Windows, where attribute bits are real: hidden and system
// files are listed, hidden and system directories are not entered, and the
// output file is left out whatever name it was given, in other letter case
// or as its short 8.3 name; an output file that another run holds locked is
// left alone. The built program runs as a child process; its
// output file, standard error and exit code are compared byte for byte.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/dated_file_win32.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kJune18Noon = 708868800;

std::string short_name(const fs::path& path) {
  wchar_t text[MAX_PATH + 1];
  DWORD length = ::GetShortPathNameW(path.wstring().c_str(), text, MAX_PATH + 1);
  return fs::path(std::wstring(text, length)).string();
}

class Attributes : public ::testing::Test {
protected:
  void SetUp() override {
    // A folder per test, since ctest runs the tests of this fixture at once.
    root_ = fs::current_path() /
            (std::string("attributes_test_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_tree();
    struct File {
      const char* name;
      const char* data;
      DWORD attributes;
    };
    const File files[] = {
        {"ROOT\\Alpha.txt", "a", 0},
        {"ROOT\\Hidden.txt", "hh", FILE_ATTRIBUTE_HIDDEN},
        {"ROOT\\system.sys", "sss", FILE_ATTRIBUTE_SYSTEM},
        {"ROOT\\both.dat", "bbbb", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {"ROOT\\ReadOnly.txt", "r", FILE_ATTRIBUTE_READONLY},
        {"ROOT\\HIDDIR\\in.txt", "not listed", 0},
        {"ROOT\\SYSDIR\\in.txt", "not listed", 0},
        {"ROOT\\Visible\\deep.txt", "ddddd", 0},
        {"ROOT\\LongOutputName.csv", "", 0},
    };
    for (const File& file : files) {
      ASSERT_TRUE(platform_testing::write_dated_file(root_ / file.name, file.data, kJune18Noon)) << file.name;
      if (file.attributes != 0) {
        ASSERT_NE(::SetFileAttributesW((root_ / file.name).wstring().c_str(), file.attributes), 0) << file.name;
      }
    }
    ASSERT_NE(::SetFileAttributesW((root_ / "ROOT\\HIDDIR").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    ASSERT_NE(::SetFileAttributesW((root_ / "ROOT\\SYSDIR").wstring().c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  }
  void TearDown() override { remove_tree(); }

  // Read-only files are not deleted until they are made writable again.
  void remove_tree() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
      ::SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
};

TEST_F(Attributes, HiddenAndSystemFilesListedTheirDirectoriesNotEnteredTheOutputLeftOut) {
  const std::string listing = ",\"\",\"Alpha\",\"txt\",06/18/92,1\r\n"
                              ",\"\",\"Both\",\"dat\",06/18/92,4\r\n"
                              ",\"\",\"Hidden\",\"txt\",06/18/92,2\r\n"
                              ",\"\",\"Readonly\",\"txt\",06/18/92,1\r\n"
                              ",\"\",\"System\",\"sys\",06/18/92,3\r\n"
                              ",\"Visible\\\",\"Deep\",\"txt\",06/18/92,5\r\n";
  const fs::path output = root_ / "ROOT" / "LongOutputName.csv";
  std::string short_output = short_name(output);
  ASSERT_NE(fs::path(short_output).filename(), "LongOutputName.csv") << "the system gave no short name";
  struct Case {
    const char* what;
    std::string output_name;
  };
  const Case cases[] = {
      {"as it was created", "ROOT\\LongOutputName.csv"},
      {"in other letter case", "root\\LONGOUTPUTNAME.CSV"},
      {"by its short name", fs::relative(short_output, root_).string()},
  };
  for (const Case& c : cases) {
    platform_testing::ChildSetup setup;
    setup.program = platform_testing::program_setting("TREELIST");
    setup.arguments = {"1", c.output_name, "ROOT"};
    setup.directory = root_.string();
    platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, 0) << c.what << outcome.failure;
    EXPECT_EQ(outcome.err, "") << c.what;
    EXPECT_EQ(platform_testing::byte_difference(platform_testing::read_file(output.string()), listing), "")
        << c.what << " (" << c.output_name << ")";
  }
}

// The output file of another run is locked: this run neither waits for it
// nor empties it, and leaves it in place.
TEST_F(Attributes, AnOutputFileThatAnotherRunHoldsIsLeftAsItWas) {
  const fs::path output = root_ / "held.csv";
  ASSERT_TRUE(platform_testing::write_dated_file(output, "another run's listing\r\n", kJune18Noon));
  HANDLE held = ::CreateFileW(output.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_NE(::LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole), 0);

  platform_testing::ChildSetup setup;
  setup.program = platform_testing::program_setting("TREELIST");
  setup.arguments = {"0", "held.csv", "ROOT"};
  setup.directory = root_.string();
  setup.time_limit_seconds = 10;
  platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
  ::UnlockFileEx(held, 0, MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(held);
  EXPECT_FALSE(outcome.timed_out) << "the run waited for the lock";
  EXPECT_EQ(outcome.exit_code, 1) << outcome.failure;
  EXPECT_EQ(outcome.err, "*ERROR* Output file in use <held.csv>\r\n");
  EXPECT_EQ(platform_testing::read_file(output.string()), "another run's listing\r\n");
}

} // namespace
