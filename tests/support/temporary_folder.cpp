/*
 * Draws up to 100 random names until one gives a directory that did not exist before, and throws
 * otherwise.
 */
#include "test_support/temporary_folder.h"

#include <random>
#include <stdexcept>

namespace platform_testing {

std::filesystem::path temporary_folder(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::error_code error;
    // False for a name already taken as well as for an error, so either leads to another draw.
    if (std::filesystem::create_directory(path, error)) {
      return std::filesystem::canonical(path);
    }
  }
  throw std::runtime_error("no new temporary folder for " + prefix);
}

} // namespace platform_testing
