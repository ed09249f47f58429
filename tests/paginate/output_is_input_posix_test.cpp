// Standard output appended to the input file itself, under its own name or
// another one that leads to it: refused before anything is written, the file
// left as it was. A different file takes the pages.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class OutputIsInput : public platform_testing::ProgramTest {
protected:
  OutputIsInput() : ProgramTest("PAGINATE", "paginate_same_") {}
};

TEST_F(OutputIsInput, StandardOutputAppendedToTheInputFileIsRefused) {
  const fs::path& base = folder();
  const std::string& binary = binary_;
  const std::string text = "Begin\nEnd\n";
  std::ofstream(base / "f.sc", std::ios::binary) << text;
  fs::create_hard_link(base / "f.sc", base / "hard.sc");
  fs::create_symlink(base / "f.sc", base / "soft.sc");

  struct Case {
    const char* what;
    const char* input;
    const char* output;
  };
  const Case cases[] = {
      {"the same name", "f.sc", "f.sc"},
      {"a hard link to it", "hard.sc", "f.sc"},
      {"a symbolic link to it", "f.sc", "soft.sc"},
  };
  for (const Case& c : cases) {
    platform_testing::ChildSetup setup;
    setup.program = binary;
    setup.arguments = {"1", (base / c.input).string()};
    setup.output_path = (base / c.output).string();
    setup.append_output = true;
    platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, 1) << c.what << outcome.failure;
    EXPECT_EQ(outcome.err, "ERROR! Output file is the input file!\r\n") << c.what;
    EXPECT_EQ(platform_testing::read_file((base / "f.sc").string()), text) << c.what;
  }

  // The same run into another file, appended to as well, gives its pages.
  std::ofstream(base / "other.txt", std::ios::binary) << "kept\n";
  platform_testing::ChildSetup setup;
  setup.program = binary;
  setup.arguments = {"1", (base / "f.sc").string()};
  setup.output_path = (base / "other.txt").string();
  setup.append_output = true;
  platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  std::string appended = platform_testing::read_file((base / "other.txt").string());
  EXPECT_EQ(appended.substr(0, 5), "kept\n");
  EXPECT_NE(appended.find("Begin\r\nEnd\r\n\f"), std::string::npos) << appended;
}

} // namespace
