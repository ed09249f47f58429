#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace platform_testing {

// A new folder in the system's temporary folder, named `prefix` and a random
// number, so that tests run at once, by this build or another, never share one.
inline std::filesystem::path temporary_folder(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(path)) {
      return std::filesystem::canonical(path);
    }
  }
  throw std::runtime_error("no new temporary folder for " + prefix);
}

} // namespace platform_testing
