// treelist on Windows over names that a path cannot spell by the usual rules
// (ending in a dot or a space, or named like devices), made from the Linux
// side and mapped to drive N: by CTest: each is entered and listed as itself,
// and "dup." is not read as "dup".
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The records in one order, since the directory order is the Linux file system's.
std::vector<std::string> sorted_records(const std::string& listing) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    end = end == std::string::npos ? listing.size() : end + 2;
    records.push_back(listing.substr(start, end - start));
    start = end;
  }
  std::sort(records.begin(), records.end());
  return records;
}

TEST(OddNames, EveryNameIsEnteredAndListedAsItself) {
  const std::string binary = platform_testing::program_setting("TREELIST");
  ASSERT_FALSE(binary.empty()) << "TREELIST names the program under test";
  ASSERT_TRUE(fs::is_directory(L"N:\\tree")) << "N: is not mapped to the tree made on the Linux side";
  const fs::path output = fs::current_path() / "odd_names.csv";

  platform_testing::ChildSetup setup;
  setup.program = binary;
  setup.arguments = {"1", output.string(), "N:\\tree"};
  platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err << outcome.failure;
  EXPECT_EQ(outcome.err, "");
  std::vector<std::string> expected = sorted_records(",\"\",\"Con\",\"txt\",06/18/92,7\r\n"
                                                     ",\"\",\"End\",\"\",06/18/92,4\r\n"
                                                     ",\"\",\"Trail \",\"\",06/18/92,6\r\n"
                                                     ",\"\",\"Prn\",\"\",06/18/92,3\r\n"
                                                     ",\"dup\\\",\"In\",\"txt\",06/18/92,3\r\n"
                                                     ",\"dup\\\",\"Dup\",\"txt\",06/18/92,11\r\n"
                                                     ",\"dup.\\\",\"In\",\"txt\",06/18/92,4\r\n"
                                                     ",\"dup.\\\",\"Dot\",\"txt\",06/18/92,12\r\n"
                                                     ",\"con\\\",\"In\",\"txt\",06/18/92,3\r\n"
                                                     ",\"aux\\\",\"In\",\"txt\",06/18/92,3\r\n"
                                                     ",\"nul.x\\\",\"In\",\"txt\",06/18/92,5\r\n"
                                                     ",\"CON.d\\\",\"In\",\"txt\",06/18/92,5\r\n"
                                                     ",\"space \\\",\"In\",\"txt\",06/18/92,6\r\n"
                                                     ",\"dots..\\\",\"In\",\"txt\",06/18/92,6\r\n");
  EXPECT_EQ(sorted_records(platform_testing::read_file(output.string())), expected);
  std::error_code ignored;
  fs::remove(output, ignored);
}

} // namespace
