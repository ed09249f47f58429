#pragma once

// The base of the fixtures of whole-program tests: the built program, named
// by an environment setting that CTest gives, and a temporary folder of the
// test's own, removed after it with all it holds.
#include "platform_testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace platform_testing {

class ProgramTest : public ::testing::Test {
protected:
  ProgramTest(const char* variable, const char* prefix) : variable_(variable), prefix_(prefix) {}

  void SetUp() override {
    const char* binary = std::getenv(variable_);
    ASSERT_NE(binary, nullptr) << variable_ << " names the program under test";
    binary_ = binary;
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
