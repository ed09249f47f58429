#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Flags of a split path; each is set only for a part that is not empty. They
// are part of what a split gives in the old system, so they stay, with their
// values under test, although no program reads them yet (ARCHITECTURE.md lists
// what is kept that way).
enum PathFlags : unsigned {
  kPathWildcards = 0x01, // '*' or '?' in the name or the extension
  kPathExtension = 0x02,
  kPathName = 0x04,
  kPathDirectory = 0x08,
  kPathDrive = 0x10,
};

struct PathParts {
  std::string drive;     // "X:" or empty
  std::string directory; // through the last '\' or '/'
  std::string name;      // at most 8 characters
  std::string extension; // the dot and at most 3 more characters
  unsigned flags = 0;
};

// How far a split cuts the whole path and the directory. The old system cut
// at 80 and 65; paths here outgrow that, and a cut would name a directory that
// does not exist, so the host's limits cut nothing.
struct PathLimits {
  std::size_t whole;
  std::size_t directory;
};
inline constexpr PathLimits kDosPathLimits{80, 65};
inline constexpr PathLimits kHostPathLimits{std::string_view::npos, std::string_view::npos};

inline constexpr std::size_t kNameLimit = 8;
inline constexpr std::size_t kExtensionLimit = 4; // dot included

// Pure text: the disk is not consulted and the case is left as it is.
PathParts split_path(std::string_view path, PathLimits limits = kHostPathLimits);

// Drive, directory (with a separator added unless it ends in '\' or '/'),
// name and extension.
std::string merge_path(const PathParts& parts, char separator = '/');

inline constexpr bool is_path_separator(char c) { return c == '\\' || c == '/'; }

} // namespace platform
