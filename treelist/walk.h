#pragma once

#include "platform/file_system.h"
#include "platform/text_stream.h"

#include <string>
#include <string_view>

namespace treelist {

enum class Mode { kRootOnly, kWholeTree };

// What the walk lists, and the file it must leave out: the output file, known
// by its identity so that no other name, letter case or link can pass for it.
struct Listing {
  Mode mode = Mode::kRootOnly;
  std::string_view root; // absolute, ending in the system's separator
  platform::FileId output;
};

enum class WalkOutcome {
  kComplete,
  kRootUnreadable, // the search root could not be opened
  kPathTooLong,    // a file or directory whose path the system would refuse
  kTooDeep,        // no descriptor left to open one more level
  kReadFailed,     // an input/output error while reading a directory or an entry's details
  kWriteFailed,
};

struct WalkResult {
  WalkOutcome outcome = WalkOutcome::kComplete;
  std::string directory; // for kReadFailed: the one that failed, as its records show it ("" for the root)
};

// Writes one listing record per file: a directory's own files first, in the
// order the file system gives them, then each subdirectory's whole subtree.
// Directories, and in the whole-tree mode hidden directories and links to
// directories, are not listed; the two kinds are not entered. The walk reads
// `root`, the search root as it was resolved, and reaches every directory
// below it from its parent, never by a path. Memory grows with the depth of
// the tree only: each level holds its open directory and nothing more.
WalkResult walk(platform::DirectoryOpening root, const Listing& listing, const platform::PathStyle& style,
                platform::TextWriter& out);

} // namespace treelist
