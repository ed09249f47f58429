#pragma once

#include "platform_testing/bytes.h"

#include <filesystem>
#include <map>
#include <string>

namespace platform_testing {

// What a folder holds, to compare whole after a run: each entry by name, a
// file by its bytes, a link as "-> " and the last name of its target.
inline std::map<std::string, std::string> folder_entries(const std::filesystem::path& folder) {
  std::map<std::string, std::string> found;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
    found[entry.path().filename().string()] =
        entry.is_symlink() ? "-> " + std::filesystem::read_symlink(entry.path()).filename().string()
                           : read_file(entry.path().string());
  }
  return found;
}

} // namespace platform_testing
