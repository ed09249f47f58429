// paginate's page header on Windows, where the file names of the worked
// examples are real paths: drives B: and D: are mapped by CTest to folders of
// the build, C: is Wine's own. The built program runs as a child process from
// a folder on yet another drive; its page header is compared byte for byte.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/dated_file_win32.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Noon UTC, so that the date is the same in every time zone within 11 hours.
constexpr std::int64_t kJune18Of1992 = 708868800;
constexpr std::int64_t kJanuary5Of1993 = 726235200;

std::string header_line(const std::string& title_and_path, const std::string& date) {
  std::string line = title_and_path;
  line.resize(58, ' ');
  return line + " " + date + " Page:   1\r\n";
}

struct HeaderCase {
  const char* what;
  std::vector<std::string> arguments;
  fs::path file; // created with one line of text and `date`
  std::int64_t date;
  std::string expected_header; // every line of the page header, the empty one included
};

class Headers : public ::testing::Test {
protected:
  void SetUp() override {
    for (const wchar_t* drive : {L"B:\\", L"D:\\"}) {
      ASSERT_TRUE(fs::is_directory(drive)) << fs::path(drive) << " is not mapped";
    }
    here_ = fs::current_path() / "headers_test_start";
    fs::create_directories(here_);
  }
  void TearDown() override {
    for (const fs::path& folder :
         {fs::path(L"B:\\Scripts"), fs::path(L"D:\\WORK"), fs::path(L"D:\\DIR"), fs::path(L"C:\\APPS"), here_}) {
      fs::remove_all(folder);
    }
  }
  fs::path here_;
};

TEST_F(Headers, WorkedExamplesOnRealDrives) {
  const std::string empty = "\r\n";
  const HeaderCase cases[] = {
      {"a name alone, from the current directory",
       {"1", "CUSTOMER.DB"},
       here_ / "CUSTOMER.DB",
       kJune18Of1992,
       header_line("PARADOX Table: Customer.db", "18-Jun-1992") + empty},
      {"a long path cut at a backslash",
       {"18", "C:\\APPS\\LEDGER\\ACCOUNTS\\REPORTS\\MONTHLY\\SALESREP.R1", "Monthly sales"},
       L"C:\\APPS\\LEDGER\\ACCOUNTS\\REPORTS\\MONTHLY\\SALESREP.R1",
       kJune18Of1992,
       header_line("PARADOX Other paradox: reports\\monthly\\Salesrep.r1", "18-Jun-1992") + std::string(23, ' ') +
           "Monthly sales\r\n" + empty},
      {"another drive, and a day below 10",
       {"14", "b:\\Scripts\\MAIN.SC", "Main menu"},
       L"B:\\Scripts\\MAIN.SC",
       kJanuary5Of1993,
       header_line("PARADOX Script: b:\\scripts\\Main.sc", " 5-Jan-1993") + std::string(16, ' ') + "Main menu\r\n" +
           empty},
      {"a drive and no directory: that drive's current directory",
       {"10", "D:NOTES.TXT"},
       L"D:\\WORK\\NOTES.TXT",
       kJune18Of1992,
       header_line("PARADOX : d:Notes.txt", "18-Jun-1992") + empty},
      {"drive and directory in lower case, name and extension normalised",
       {"9", "D:\\DIR\\FILE.TXT"},
       L"D:\\DIR\\FILE.TXT",
       kJune18Of1992,
       header_line("PARADOX Other file: d:\\dir\\File.txt", "18-Jun-1992") + empty},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(platform_testing::write_dated_file(c.file, "text\n", c.date)) << c.file;
    platform_testing::ChildSetup setup;
    setup.program = platform_testing::program_setting("PAGINATE");
    setup.arguments = c.arguments;
    setup.environment = {"TZ=UTC", "=D:=D:\\WORK"};
    setup.directory = here_.string();
    platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, 0) << c.what << outcome.failure;
    EXPECT_EQ(outcome.err, "") << c.what;
    EXPECT_EQ(platform_testing::byte_difference(outcome.out.substr(0, c.expected_header.size()), c.expected_header), "")
        << c.what;
  }
}

} // namespace
