// treelist on Windows, where drives are real: a second drive T: (mapped by
// CTest to a folder of the build) holds the tree, and the runs start on
// another drive. Each case runs twice: as the built program in a child
// process, whose output file, standard error and exit code are compared byte
// for byte, and in this process on the host's file system, after which the
// current directory and every drive's =X: entry must be as they were.
#include "treelist.h"

#include "platform_testing/bytes.h"
#include "platform_testing/memory_stream.h"
#include "test_support/child_process.h"
#include "test_support/dated_file_win32.h"
#include "test_support/program_test.h"
#include "usage_texts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::crlf;

// 18 June 1992 at noon, UTC: the same date in every time zone within 11 hours.
constexpr std::int64_t kJune18Noon = 708868800;

std::wstring widen(const std::string& text) { return fs::path(text).wstring(); }

void write_file(const fs::path& path, const std::string& data) {
  ASSERT_TRUE(platform_testing::write_dated_file(path, data, kJune18Noon)) << path;
}

// The current directory and every per-drive entry (=X:) of this process.
std::map<std::wstring, std::wstring> directories() {
  std::map<std::wstring, std::wstring> found;
  wchar_t here[MAX_PATH + 1];
  found[L"current"] = std::wstring(here, ::GetCurrentDirectoryW(MAX_PATH + 1, here));
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    std::wstring text(entry);
    if (text.size() > 3 && text[0] == L'=' && text[2] == L':' && text[3] == L'=') {
      found[text.substr(0, 3)] = text.substr(4);
    }
  }
  ::FreeEnvironmentStringsW(strings);
  return found;
}

std::string usage() { return usage_texts::kTreelist; }

struct DriveCase {
  const char* id;
  const char* what;
  std::vector<std::string> arguments;
  std::string listing_path; // where the output file is looked for, after the run
  std::string expected_listing;
  std::string expected_err;
  int exit_code;
};

class Drives : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(::GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is not mapped";
    fs::remove_all(L"T:\\WORK");
    fs::remove_all(L"T:\\OUT");
    write_file(L"T:\\WORK\\a.txt", "a");
    write_file(L"T:\\WORK\\SUB\\b.txt", "bb");
    write_file(L"T:\\WORK\\SUB\\DEEP\\c.dat", "ccc");
    fs::create_directories(L"T:\\OUT");
    // The runs start on the drive of the build, in a folder of their own.
    here_ = fs::current_path() / "drives_test_start";
    fs::remove_all(here_);
    write_file(here_ / "LOCAL" / "x.txt", "xxxx");
  }
  void TearDown() override {
    fs::remove_all(L"T:\\WORK");
    fs::remove_all(L"T:\\OUT");
    fs::remove_all(here_);
  }

  void check(const DriveCase& c) {
    // As the built program: T:'s current directory comes in its environment.
    platform_testing::ChildSetup setup;
    setup.program = platform_testing::program_setting("TREELIST");
    setup.arguments = c.arguments;
    setup.environment = {"TZ=UTC", "=T:=T:\\WORK"};
    setup.directory = here_.string();
    platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.id << ": " << c.what << outcome.failure;
    EXPECT_EQ(platform_testing::byte_difference(outcome.err, c.expected_err), "") << c.id;
    check_listing(c);

    // In this process, the same run on the host's file system; the program
    // may change no directory of any drive on any way out.
    ASSERT_NE(::SetEnvironmentVariableW(L"=T:", L"T:\\WORK"), 0);
    ASSERT_NE(::SetCurrentDirectoryW(here_.wstring().c_str()), 0);
    std::map<std::wstring, std::wstring> before = directories();
    platform_testing::MemorySink out_sink;
    platform_testing::MemorySink err_sink;
    {
      platform::TextWriter out(out_sink);
      platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
      platform::Io io{out, err, platform::host_file_system()};
      EXPECT_EQ(treelist::run(c.arguments, io), c.exit_code) << c.id;
    }
    EXPECT_EQ(directories(), before) << c.id << ": a directory changed";
    EXPECT_EQ(platform_testing::byte_difference(err_sink.data(), c.expected_err), "") << c.id << " in process";
    check_listing(c);
    ::SetCurrentDirectoryW(start_.wstring().c_str());
  }

  void check_listing(const DriveCase& c) {
    fs::path listing = c.listing_path.starts_with("T:") ? fs::path(widen(c.listing_path)) : here_ / c.listing_path;
    if (c.exit_code == 0) {
      EXPECT_EQ(platform_testing::byte_difference(platform_testing::read_file(listing.string()), c.expected_listing),
                "")
          << c.id;
    } else {
      EXPECT_FALSE(fs::exists(listing)) << c.id << ": " << listing << " was left behind";
    }
    fs::remove(listing);
  }

  fs::path start_ = fs::current_path();
  fs::path here_;
};

TEST_F(Drives, SearchRootsAndOutputFilesOnAnotherDrive) {
  const std::string a = ",\"\",\"A\",\"txt\",06/18/92,1\r\n";
  const std::string b = ",\"\",\"B\",\"txt\",06/18/92,2\r\n";
  const std::string deep_c = ",\"DEEP\\\",\"C\",\"dat\",06/18/92,3\r\n";
  const DriveCase cases[] = {
      {"drive_relative",
       "T:SUB starts from T:'s own current directory",
       {"1", "T:\\OUT\\list.csv", "T:SUB"},
       "T:\\OUT\\list.csv",
       b + deep_c,
       "",
       0},
      {"drive_absolute",
       "T:\\WORK\\SUB\\ from a start on another drive",
       {"0", "list.csv", "T:\\WORK\\SUB\\"},
       "list.csv",
       b,
       "",
       0},
      {"drive_alone", "T: is T:'s current directory", {"0", "list.csv", "T:"}, "list.csv", a, "", 0},
      {"relative_here",
       "a relative path is on the current drive",
       {"1", "list.csv", "LOCAL"},
       "list.csv",
       ",\"\",\"X\",\"txt\",06/18/92,4\r\n",
       "",
       0},
      {"output_in_root",
       "T:list.csv is the file in T:\\WORK, and not listed",
       {"0", "T:list.csv", "T:"},
       "T:\\WORK\\list.csv",
       a,
       "",
       0},
      {"search_path_unknown",
       "a missing directory on T:",
       {"0", "T:\\OUT\\gone.csv", "T:NOSUCH"},
       "T:\\OUT\\gone.csv",
       "",
       crlf("*ERROR* Search path unknown\n"),
       1},
      {"output_not_opened",
       "an output file in a missing directory of T:",
       {"0", "T:NOSUCH\\list.csv", "T:"},
       "T:\\WORK\\NOSUCH\\list.csv",
       "",
       usage() + crlf("*ERROR* Could not open output file <T:NOSUCH\\list.csv>\n"),
       1},
  };
  for (const auto& c : cases) {
    check(c);
  }
}

} // namespace
