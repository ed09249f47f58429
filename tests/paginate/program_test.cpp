// The built program as a child process: arguments, the input file copied into
// a fresh directory with a chosen modification time, TZ set for the child,
// and stdout, stderr and the exit code compared byte for byte.
#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"
#include "platform_testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::crlf;

std::string read_file(const fs::path& path) { return platform_testing::read_file(path.string()); }

fs::path g_binary;
fs::path g_fixtures;

void write_file(const fs::path& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// The modification time, in seconds since 1970, on either system.
void set_mtime(const fs::path& path, std::time_t when) {
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

struct Child {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the program in `directory` through the shared child-process helper,
// with TZ as its whole environment, stdout captured or onto `stdout_path`.
Child run_child(const fs::path& directory, const std::vector<std::string>& arguments, const std::string& tz,
                const std::string& stdout_path = "") {
  platform_testing::ChildSetup setup;
  setup.program = g_binary.string();
  setup.arguments = arguments;
  setup.environment = {"TZ=" + tz};
  setup.directory = directory.string();
  setup.output_path = stdout_path;
  platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);
  EXPECT_EQ(outcome.failure, "") << "cannot start " << g_binary;
  return Child{outcome.exit_code, outcome.out, outcome.err};
}

// 1992-06-18 12:00:00 UTC, and a moment that is 4 January in UTC and already
// 5 January east of it.
constexpr std::time_t kJune18Noon = 708868800;
constexpr std::time_t kJan4LateEvening = 726190200; // 1993-01-04 23:30 UTC

std::string header_line(const std::string& title_and_path, const std::string& date, int page = 1) {
  std::string line = title_and_path;
  line.resize(58, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%4d", page);
  return line + " " + date + " Page:" + number + "\n";
}

// A row names only what it needs; the rest are the defaults: no arguments, no
// input file, the file dated 18 June 1992 at noon, TZ=UTC, nothing expected on
// either stream and exit code 0.
struct Case {
  const char* id = "";
  const char* what = "";
  std::vector<std::string> arguments = {};
  std::string fixture = {};    // copied into the run's directory as `input_name`
  std::string input_name = {}; // empty: no input file
  std::time_t mtime = kJune18Noon;
  std::string tz = "UTC";
  std::string expected_out = {}; // bytes, or "@name" for a fixture file
  std::string expected_err = {}; // likewise
  int exit_code = 0;
};

std::string expected_bytes(const std::string& bytes_or_fixture) {
  return !bytes_or_fixture.empty() && bytes_or_fixture[0] == '@' ? read_file(g_fixtures / bytes_or_fixture.substr(1))
                                                                 : bytes_or_fixture;
}

class Program : public ::testing::Test {
protected:
  void SetUp() override { directory_ = platform_testing::temporary_folder("paginate_program_"); }
  void TearDown() override { fs::remove_all(directory_); }

  void check(const Case& c) {
    if (!c.input_name.empty()) {
      fs::path input = directory_ / c.input_name;
      fs::copy_file(g_fixtures / c.fixture, input, fs::copy_options::overwrite_existing);
      set_mtime(input, c.mtime);
    }
    Child child = run_child(directory_, c.arguments, c.tz);
    std::string out = expected_bytes(c.expected_out);
    std::string err = expected_bytes(c.expected_err);
    EXPECT_EQ(child.exit_code, c.exit_code) << c.id << ": " << c.what;
    EXPECT_TRUE(child.out == out) << c.id << ": " << c.what << ", stdout\n"
                                  << platform_testing::byte_difference(child.out, out);
    EXPECT_TRUE(child.err == err) << c.id << ": " << c.what << ", stderr\n"
                                  << platform_testing::byte_difference(child.err, err);
  }

  fs::path directory_;
};

TEST_F(Program, Table) {
  const std::string kWrongCount = "ERROR! Invalid number of arguments!\r\n";
  const std::string kCannotOpen = "ERROR! Cannot open input file!\r\n";
  const Case cases[] = {
      {.id = "usage", .what = "no arguments give the usage text and exit code 0", .expected_err = "@usage.err"},
      {.id = "one-argument",
       .what = "one argument is an error",
       .arguments = {"1"},
       .expected_err = kWrongCount,
       .exit_code = 1},
      {.id = "four-arguments",
       .what = "surplus arguments are an error, not ignored",
       .arguments = {"1", "a", "b", "c"},
       .expected_err = kWrongCount,
       .exit_code = 1},
      {.id = "bad-code",
       .what = "object code 20 is refused before the file is opened",
       .arguments = {"20", "missing.sc"},
       .expected_err = "ERROR! Invalid Object code!\r\n",
       .exit_code = 1},
      {.id = "missing",
       .what = "a file that does not exist",
       .arguments = {"1", "missing.sc"},
       .expected_err = kCannotOpen,
       .exit_code = 1},
      {.id = "directory",
       .what = "a directory is not an input file",
       .arguments = {"1", "."},
       .expected_err = kCannotOpen,
       .exit_code = 1},
      {.id = "encrypted",
       .what = "a script that begins with 0x80 is refused with no line end",
       .arguments = {"14", "enc.sc"},
       .fixture = "encrypted.sc",
       .input_name = "enc.sc",
       .expected_err = "  File is encrypted!",
       .exit_code = 1},
      {.id = "encrypted-other-code",
       .what = "the same file as another object is formatted",
       .arguments = {"9", "enc.sc"},
       .fixture = "encrypted.sc",
       .input_name = "enc.sc",
       .expected_out =
           crlf(header_line("PARADOX Other file: Enc.sc", "18-Jun-1992") + "\n") + "\x80\x13\x7f\x02garbled\f"},
      {.id = "numbered",
       .what = "a script listing numbered, with tabs, a wrap, form feeds, CR LF and an end mark",
       .arguments = {"14", "listing.sc", "Ledger update"},
       .fixture = "listing.sc",
       .input_name = "listing.sc",
       .expected_out = "@listing.14.out"},
      {.id = "plain",
       .what = "the same listing without line numbers",
       .arguments = {"4", "listing.sc"},
       .fixture = "listing.sc",
       .input_name = "listing.sc",
       .expected_out = "@listing.4.out"},
      {.id = "empty-arguments",
       .what = "empty arguments are dropped, so the run has no description",
       .arguments = {"", "4", "listing.sc", ""},
       .fixture = "listing.sc",
       .input_name = "listing.sc",
       .expected_out = "@listing.4.out"},
  };
  for (const auto& c : cases) {
    check(c);
    fs::remove_all(directory_);
    fs::create_directory(directory_);
  }
}

TEST_F(Program, DateFollowsTheChildsTimeZone) {
  write_file(directory_ / "empty.txt", "");
  struct Row {
    std::time_t mtime;
    const char* tz;
    const char* date;
  };
  const Row rows[] = {
      {kJan4LateEvening, "UTC", " 4-Jan-1993"}, {kJan4LateEvening, "JST-9", " 5-Jan-1993"},
      {kJune18Noon, "EST5", "18-Jun-1992"},     {0, "UTC", " 1-Jan-1980"}, // before the dates a date word holds
      {4354819200, "UTC", "31-Dec-2107"},                                  // 2108-01-01: after them
  };
  for (const auto& row : rows) {
#ifdef _WIN32
    // Under Wine a child keeps the time zone of the process that starts it,
    // whatever TZ its environment holds; CTest gives this test TZ=UTC.
    if (std::string(row.tz) != "UTC") {
      continue;
    }
#endif
    set_mtime(directory_ / "empty.txt", row.mtime);
    Child child = run_child(directory_, {"1", "empty.txt"}, row.tz);
    std::string expected = crlf(header_line("PARADOX Table: Empty.txt", row.date) + "\n") + "\f";
    EXPECT_EQ(child.exit_code, 0) << row.tz;
    EXPECT_TRUE(child.out == expected) << row.tz << " " << row.mtime << "\n"
                                       << platform_testing::byte_difference(child.out, expected);
    EXPECT_EQ(child.err, "");
  }
}

TEST_F(Program, NothingIsInterpreted) {
  fs::copy_file(g_fixtures / "encrypted.sc", directory_ / "100%.sc");
  set_mtime(directory_ / "100%.sc", kJune18Noon);
  Child child = run_child(directory_, {"9", "100%.sc", "50% %s %d"}, "UTC");
  std::string expected =
      crlf(header_line("PARADOX Other file: 100%.sc", "18-Jun-1992") + std::string(20, ' ') + "50% %s %d\n\n") +
      "\x80\x13\x7f\x02garbled\f";
  EXPECT_EQ(child.exit_code, 0);
  EXPECT_TRUE(child.out == expected) << platform_testing::byte_difference(child.out, expected);
}

// A full device is a failed run, not a success.
TEST_F(Program, WriteFailureOnAFullDevice) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  fs::copy_file(g_fixtures / "listing.sc", directory_ / "listing.sc");
  Child child = run_child(directory_, {"14", "listing.sc"}, "UTC", "/dev/full");
  EXPECT_EQ(child.exit_code, 1);
  EXPECT_EQ(child.err, "ERROR! Cannot write output!\r\n");
}

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PAGINATE_BINARY FIXTURE_DIRECTORY\n", argv[0]);
    return 2;
  }
  g_binary = fs::absolute(argv[1]);
  g_fixtures = fs::absolute(argv[2]);
  return RUN_ALL_TESTS();
}
