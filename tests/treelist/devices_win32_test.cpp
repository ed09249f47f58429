// treelist on Windows with a device as its output file: the null device is
// written to as it is, under any letter case, never locked and never
// deleted, also when the run fails after opening it. The built program runs
// as a child process.
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Devices : public platform_testing::ProgramTest {
protected:
  Devices() : ProgramTest("TREELIST", "treelist_devices_") {}
};

TEST_F(Devices, TheNullDeviceAsOutputIsWrittenAway) {
  const fs::path& root = folder();
  fs::create_directories(root / "ROOT" / "SUB");
  std::ofstream(root / "ROOT" / "a.txt") << "a";
  std::ofstream(root / "ROOT" / "SUB" / "b.txt") << "b";

  struct Case {
    const char* what;
    std::string mode;
    std::string outfile;
    std::string search_path;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"the whole tree into NUL", "1", "NUL", "ROOT", 0, ""},
      {"in lower case", "0", "nul", "ROOT", 0, ""},
      {"an error after the opening leaves the device alone", "0", "NUL", "MISSING", 1,
       "*ERROR* Search path unknown\r\n"},
  };
  for (const Case& c : cases) {
    platform_testing::ChildSetup setup;
    setup.program = binary_;
    setup.arguments = {c.mode, c.outfile, c.search_path};
    setup.directory = root.string();
    platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, c.code) << c.what << outcome.failure;
    EXPECT_EQ(outcome.err, c.err) << c.what;
  }
}

} // namespace
