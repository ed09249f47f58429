#pragma once

#include "platform/path_style.h"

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
  std::string directory; // through the last separator
  std::string name;      // before the extension
  std::string extension; // from the last dot
  unsigned flags = 0;
};

// The parts of a path as `style` reads it (split_directory), each cut at the
// style's limit: the whole path first, then the directory, the name and the
// extension. Pure text: the disk is not consulted and the case is left as it is.
PathParts split_path(std::string_view path, const PathStyle& style);

// Drive, directory (with a separator added unless it ends in '\' or '/'),
// name and extension.
std::string merge_path(const PathParts& parts, char separator = '/');

} // namespace platform
