/*
 * Starts a small probe program through platform_testing::run_child and checks what the child
 * reports about itself. The probe's path comes from the variable CHILD_PROBE; it prints its
 * arguments in brackets on standard output, and its directory, one setting and its input size on
 * standard error. The last test starts nothing and checks only the text that command_line_for
 * builds.
 */
#include "test_support/child_process.h"

#include "platform_testing/bytes.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

ChildSetup probe(std::vector<std::string> arguments = {}) {
  // getenv gives null for an unset variable, and a std::string must not be built from null; the
  // empty program name is caught by the assertion in the first test.
  const char* path = std::getenv("CHILD_PROBE");
  ChildSetup setup;
  setup.program = path == nullptr ? std::string() : std::string(path);
  setup.arguments = std::move(arguments);
  return setup;
}

struct ArgumentsCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string expected_out;
};

TEST(ChildProcess, ArgumentsArriveAsGiven) {
  ASSERT_FALSE(probe().program.empty()) << "CHILD_PROBE names no program";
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
    ChildOutcome outcome = platform_testing::run_child(probe(c.arguments));
    EXPECT_EQ(outcome.failure, "") << c.what;
    EXPECT_EQ(outcome.exit_code, 0) << c.what;
    EXPECT_EQ(platform_testing::byte_difference(outcome.out, c.expected_out), "") << c.what;
  }
}

TEST(ChildProcess, ExitCodesPassThrough) {
  // The probe turns the text after exit= into its exit code, so exit=77 ends with 77. 255 is the
  // largest code that fits the 8 bits a POSIX parent gets from wait.
  for (int code : {0, 1, 77, 255}) {
    ChildOutcome outcome = platform_testing::run_child(probe({"exit=" + std::to_string(code)}));
    EXPECT_EQ(outcome.exit_code, code) << outcome.failure;
  }
}

TEST(ChildProcess, EnvironmentDirectoryInputAndOutputFile) {
  const platform_testing::TemporaryFolder folder("child_process_");
  const fs::path& directory = folder.path();
  fs::path output = directory / "out.txt";
  ChildSetup setup = probe({"x"});
  setup.environment = {"PROBE_SETTING=set for the child"};
  setup.directory = directory.string();
  // With an output path, standard output goes to the file and outcome.out stays empty; standard
  // error is still captured.
  setup.output_path = output.string();
  ChildOutcome outcome = platform_testing::run_child(setup);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.failure;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(platform_testing::read_file(output.string()), "[x]\n");
  EXPECT_EQ(outcome.err, "cwd=" + directory.string() + "\nsetting=set for the child\nstdin=0\n");

  // The environment given is the child's whole one: none of the test's own.
  setup.environment = {"TZ=UTC"};
  // An empty path turns capturing back on, so the second run's arguments appear in outcome.out
  // again.
  setup.output_path.clear();
  outcome = platform_testing::run_child(setup);
  EXPECT_NE(outcome.err.find("setting=(unset)\n"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "[x]\n");
}

TEST(ChildProcess, WhatCannotStartSaysSo) {
  ChildSetup setup = probe();
  setup.program += ".missing";
  ChildOutcome missing = platform_testing::run_child(setup);
  EXPECT_EQ(missing.exit_code, platform_testing::kChildNotStarted);
  EXPECT_NE(missing.failure, "");
}

struct LineCase {
  std::vector<std::string> arguments;
  std::optional<std::string> expected;
};

TEST(CommandLineFor, QuotesWhatTheRuleNeedsAndRefusesWhatItCannotCarry) {
  const LineCase cases[] = {
      {{"1", "out.txt"}, "p 1 out.txt"}, {{"a b"}, "p \"a b\""},       {{"a\"b"}, "p a\\\"b"},
      {{"C:\\DIR\\"}, "p C:\\DIR\\"},    {{"My Dir\\"}, std::nullopt}, {{"", "x"}, "p \"\" x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform_testing::command_line_for("p", c.arguments), c.expected);
  }
}

} // namespace
