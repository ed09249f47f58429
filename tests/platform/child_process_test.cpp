#include "platform_testing/child_process.h"

#include "platform_testing/bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildResult;
using platform_testing::Launch;

Launch with_arguments(std::vector<std::string> arguments) {
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

void set_own_setting(const char* name, const char* value) {
#ifdef _WIN32
  ASSERT_EQ(_putenv_s(name, value), 0);
#else
  ASSERT_EQ(setenv(name, value, 1), 0);
#endif
}

std::string probe() {
  const char* path = std::getenv("CHILD_PROBE");
  return path == nullptr ? std::string() : std::string(path);
}

struct ArgumentsCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string expected_out;
};

TEST(ChildProcess, ArgumentsArriveAsGiven) {
  ASSERT_FALSE(probe().empty()) << "CHILD_PROBE names no program";
  const ArgumentsCase cases[] = {
      {"none", {}, ""},
      {"plain words", {"14", "LEDGER.SC"}, "[14]\n[LEDGER.SC]\n"},
      {"spaces and tabs inside", {"Ledger update script", "a\tb"}, "[Ledger update script]\n[a\tb]\n"},
      {"quotes, plain and among spaces", {"say\"hi\"", "a \"b\" c"}, "[say\"hi\"]\n[a \"b\" c]\n"},
      {"backslashes, also last",
       {"C:\\DATA\\", "\\\\server\\share", "x\\\"y"},
       "[C:\\DATA\\]\n[\\\\server\\share]\n[x\\\"y]\n"},
      {"UTF-8", {"caf\xC3\xA9", "\xE2\x94\x80 \xE2\x94\x82"}, "[caf\xC3\xA9]\n[\xE2\x94\x80 \xE2\x94\x82]\n"},
  };
  for (const auto& c : cases) {
    ChildResult result = platform_testing::run_child(probe(), with_arguments(c.arguments));
    ASSERT_TRUE(result.started) << c.what << ": " << result.failure;
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(platform_testing::byte_difference(result.out, c.expected_out), "") << c.what;
  }
}

TEST(ChildProcess, ExitCodesPassThrough) {
  for (int code : {0, 1, 77, 255}) {
    ChildResult result = platform_testing::run_child(probe(), with_arguments({"exit=" + std::to_string(code)}));
    ASSERT_TRUE(result.started) << result.failure;
    EXPECT_EQ(result.exit_code, code);
  }
}

TEST(ChildProcess, EnvironmentDirectoryInputAndOutputFile) {
  fs::path directory = fs::temp_directory_path() / "child_process_directory_test";
  fs::remove_all(directory);
  fs::create_directories(directory);
  fs::path output = directory / "out.txt";
  Launch launch = with_arguments({"x"});
  launch.environment = {{"PROBE_SETTING", "set for the child"}};
  launch.directory = directory.string();
  launch.output_path = output.string();
  ChildResult result = platform_testing::run_child(probe(), launch);
  ASSERT_TRUE(result.started) << result.failure;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(platform_testing::read_file(output.string()), "[x]\n");
  EXPECT_EQ(result.err, "cwd=" + fs::canonical(directory).string() + "\nsetting=set for the child\nstdin=0\n");

  // The test's own setting passes on unless it is removed.
  set_own_setting("PROBE_SETTING", "from the test");
  launch.environment = {{"PROBE_SETTING", std::nullopt}};
  launch.output_path.clear();
  result = platform_testing::run_child(probe(), launch);
  EXPECT_NE(result.err.find("setting=(unset)\n"), std::string::npos) << result.err;
  launch.environment.clear();
  result = platform_testing::run_child(probe(), launch);
  EXPECT_NE(result.err.find("setting=from the test\n"), std::string::npos) << result.err;
  fs::remove_all(directory);
}

TEST(ChildProcess, WhatCannotStartSaysSo) {
  ChildResult missing = platform_testing::run_child(probe() + ".missing", Launch{});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.failure, "");
}

struct LineCase {
  std::vector<std::string> arguments;
  std::optional<std::string> expected;
};

TEST(CommandLineFor, QuotesWhatTheRuleNeedsAndRefusesWhatItCannotCarry) {
  const LineCase cases[] = {
      {{"1", "out.txt"}, "p 1 out.txt"}, {{"a b"}, "p \"a b\""},       {{"a\"b"}, "p a\\\"b"},
      {{"C:\\DIR\\"}, "p C:\\DIR\\"},    {{"My Dir\\"}, std::nullopt}, {{""}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_testing::command_line_for("p", c.arguments), c.expected);
  }
}

} // namespace
