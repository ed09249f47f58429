#pragma once

// Files with a chosen last-write time, for the Windows tests.
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform_testing {

// Writes `data` into `path` (creating its folders) with the last-write time
// `seconds` after 1970 in UTC; false when the time could not be set.
inline bool write_dated_file(const std::filesystem::path& path, const std::string& data, std::int64_t seconds) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
  HANDLE file = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  // A file time counts 100-nanosecond steps since 1601.
  auto stamp = static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME written{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
  bool set = ::SetFileTime(file, nullptr, nullptr, &written) != 0;
  ::CloseHandle(file);
  return set;
}

} // namespace platform_testing
