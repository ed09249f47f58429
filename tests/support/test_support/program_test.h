#pragma once

// What every GoogleTest test of a whole program shares: the program as CTest
// names it to the test, the one way to start it and to compare its bytes,
// and the base of the fixtures that give a test a temporary folder of its own.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace platform_testing {

// add_program_test names the program under test by the environment setting
// of its upper-case name (TREELIST), and the folder of its fixtures by the
// definition of that name with _FIXTURES; empty where CTest gave no such
// setting.
inline std::string program_setting(const std::string& variable) {
  const char* value = std::getenv(variable.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

// Starts the program as `setup` says and waits for it; a child that could
// not be set up fails the test with the reason.
inline ChildOutcome run_program(const ChildSetup& setup) {
  ChildOutcome outcome = run_child(setup);
  EXPECT_NE(outcome.exit_code, kChildNotStarted) << setup.program << ": " << outcome.failure;
  return outcome;
}

// Byte for byte, with a hex dump of both sides around the first difference.
inline void expect_bytes(const std::string& actual, const std::string& expected, const std::string& what) {
  if (std::string difference = byte_difference(actual, expected); !difference.empty()) {
    ADD_FAILURE() << what << ": " << difference;
  }
}

class ProgramTest : public ::testing::Test {
protected:
  ProgramTest(const char* variable, const char* prefix) : variable_(variable), prefix_(prefix) {}

  void SetUp() override {
    binary_ = program_setting(variable_);
    ASSERT_FALSE(binary_.empty()) << variable_ << " names the program under test";
    folder_.emplace(prefix_);
  }

  const std::filesystem::path& folder() const { return folder_->path(); }

  std::string binary_;

private:
  const char* variable_;
  const char* prefix_;
  std::optional<TemporaryFolder> folder_;
};

} // namespace platform_testing
