#include "walk.h"

#include "record.h"

#include <string>
#include <vector>

namespace treelist {

namespace {

using platform::Directory;
using platform::DirectoryOpening;
using platform::EntryDetail;
using platform::FindEntry;
using platform::OpenFailure;
using platform::SearchStep;

// A depth-first walk kept as a stack of levels rather than as recursion, so
// that a level costs a few dozen bytes and its open directory, and so that
// the directories of the outer levels can be closed when descriptors run
// short and opened again when the walk comes back to them. Each directory is
// read twice, for its files and then for its subdirectories, each entered as
// it is found: the walk holds no list of names, so its memory grows with the
// depth of the tree only and a directory of any width is walked.
class Walker {
public:
  Walker(const Listing& listing, platform::TextWriter& out, std::size_t path_limit, char separator)
      : listing_(listing), out_(out), path_limit_(path_limit), separator_(separator) {}

  WalkOutcome walk_root(std::unique_ptr<Directory> root) {
    levels_.push_back(Level{std::move(root), 0, 0});
    if (WalkOutcome outcome = list_files(*levels_.back().directory); outcome != WalkOutcome::kComplete) {
      return outcome;
    }
    if (listing_.mode == Mode::kRootOnly) {
      return WalkOutcome::kComplete;
    }
    levels_.back().directory->rewind();
    while (!levels_.empty()) {
      if (WalkOutcome outcome = step(); outcome != WalkOutcome::kComplete) {
        return outcome;
      }
    }
    return WalkOutcome::kComplete;
  }

  // The directory, as its records show it, in which the walk failed.
  const std::string& failed_directory() const { return relative_; }

private:
  struct Level {
    std::unique_ptr<Directory> directory; // null while closed to spare a descriptor
    std::size_t relative_length;          // of relative_ while at this level
    std::size_t entered;                  // subdirectories its second read has passed
  };

  // The length of the path of `name` in the directory being walked.
  std::size_t path_length(std::string_view name) const { return listing_.root.size() + relative_.size() + name.size(); }

  // The first read of a directory: its own files.
  WalkOutcome list_files(Directory& directory) {
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrAll, EntryDetail::kFullForFiles, entry_)) == SearchStep::kFound) {
      // Directories and a drive's volume label are no files of the listing,
      // whichever system's search gives them.
      if ((entry_.attributes & (platform::kAttrDirectory | platform::kAttrVolume)) != 0 ||
          entry_.id == listing_.output) {
        continue;
      }
      if (path_length(entry_.name) > path_limit_) {
        return WalkOutcome::kPathTooLong;
      }
      write_record(out_, ListingRecord{relative_, entry_.name, entry_.date, entry_.size});
      if (!out_.ok()) {
        return WalkOutcome::kWriteFailed;
      }
    }
    return found == SearchStep::kError ? WalkOutcome::kReadFailed : WalkOutcome::kComplete;
  }

  // The second read goes on to the next subdirectory to enter. Hidden and
  // system directories and links to directories carry bits that the mask
  // keeps out; files that the mask lets through are passed over.
  SearchStep next_subdirectory(Directory& directory) {
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrDirectory, EntryDetail::kNameAndAttributes, entry_)) ==
           SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) != 0) {
        break;
      }
    }
    return found;
  }

  void leave_level() {
    levels_.pop_back();
    if (!levels_.empty()) {
      relative_.resize(levels_.back().relative_length);
    }
  }

  // Enters the top level's next subdirectory, or leaves the level when none is left.
  WalkOutcome step() {
    if (levels_.back().directory == nullptr) {
      if (WalkOutcome outcome = reopen_top(); outcome != WalkOutcome::kComplete) {
        return outcome;
      }
      if (levels_.back().directory == nullptr) {
        leave_level(); // gone since: nothing more to list here
        return WalkOutcome::kComplete;
      }
    }
    std::size_t index = levels_.size() - 1;
    SearchStep found = next_subdirectory(*levels_[index].directory);
    if (found == SearchStep::kError) {
      return WalkOutcome::kReadFailed;
    }
    if (found == SearchStep::kEnd) {
      leave_level();
      return WalkOutcome::kComplete;
    }
    ++levels_[index].entered;
    std::string name = entry_.name;
    if (path_length(name) > path_limit_) {
      return WalkOutcome::kPathTooLong;
    }
    DirectoryOpening opening = open_below(*levels_[index].directory, index, name);
    if (opening.directory == nullptr) {
      return failure_outcome(opening.failure, name);
    }
    relative_ += name;
    relative_ += separator_;
    levels_.push_back(Level{std::move(opening.directory), relative_.size(), 0});
    Directory& entered = *levels_.back().directory;
    if (WalkOutcome outcome = list_files(entered); outcome != WalkOutcome::kComplete) {
      return outcome;
    }
    entered.rewind();
    return WalkOutcome::kComplete;
  }

  // What a subdirectory that would not open means for the walk.
  WalkOutcome failure_outcome(OpenFailure failure, std::string_view name) {
    switch (failure) {
    case OpenFailure::kExhausted:
      return WalkOutcome::kTooDeep;
    case OpenFailure::kBroken:
      relative_ += name;
      relative_ += separator_;
      return WalkOutcome::kReadFailed;
    case OpenFailure::kNone:
    case OpenFailure::kUnavailable:
    case OpenFailure::kInUse:
      break;
    }
    return WalkOutcome::kComplete; // one that cannot be read, or has gone since, holds nothing to list
  }

  // Opens `name` below `parent`, the directory of level `keep` or one
  // reached from it; when descriptors run short, closes the directories of
  // other levels, outermost first, and tries again. The search root stays
  // open: every other level can be found again from it.
  DirectoryOpening open_below(Directory& parent, std::size_t keep, const std::string& name) {
    while (true) {
      DirectoryOpening opening = parent.open_subdirectory(name);
      if (opening.failure != OpenFailure::kExhausted || !close_an_outer_level(keep)) {
        return opening;
      }
    }
  }

  bool close_an_outer_level(std::size_t keep) {
    for (std::size_t i = 1; i < levels_.size(); ++i) {
      if (i != keep && levels_[i].directory != nullptr) {
        levels_[i].directory.reset();
        return true;
      }
    }
    return false;
  }

  // Opens the top level's directory again, name by name from the nearest
  // level that is still open, and reads past the subdirectories it had
  // entered; leaves it null when the directory has gone.
  WalkOutcome reopen_top() {
    std::size_t top = levels_.size() - 1;
    std::size_t open = top;
    while (levels_[open].directory == nullptr) {
      --open; // the search root is always open
    }
    std::unique_ptr<Directory> reached;
    for (std::size_t i = open + 1; i <= top; ++i) {
      std::size_t begin = levels_[i - 1].relative_length;
      std::string name = relative_.substr(begin, levels_[i].relative_length - begin - 1);
      Directory& parent = reached == nullptr ? *levels_[open].directory : *reached;
      DirectoryOpening opening = open_below(parent, open, name);
      if (opening.directory == nullptr) {
        if (opening.failure == OpenFailure::kExhausted) {
          return WalkOutcome::kTooDeep;
        }
        if (opening.failure == OpenFailure::kBroken) {
          return WalkOutcome::kReadFailed;
        }
        return WalkOutcome::kComplete;
      }
      reached = std::move(opening.directory);
    }
    for (std::size_t passed = 0; passed < levels_[top].entered; ++passed) {
      SearchStep found = next_subdirectory(*reached);
      if (found == SearchStep::kError) {
        return WalkOutcome::kReadFailed;
      }
      if (found == SearchStep::kEnd) {
        break;
      }
    }
    levels_[top].directory = std::move(reached);
    return WalkOutcome::kComplete;
  }

  const Listing& listing_;
  platform::TextWriter& out_;
  std::size_t path_limit_;
  char separator_;
  std::vector<Level> levels_;
  std::string relative_; // below the search root, ending in a separator; grows and shrinks with the descent
  FindEntry entry_;      // one entry serves every level: a level is done with it before it descends
};

} // namespace

WalkResult walk(platform::FileSystem& fs, const Listing& listing, platform::TextWriter& out) {
  // A root whose path the system cannot take back gives only unusable records.
  const platform::PathStyle style = fs.style();
  if (listing.root.size() > style.limits.path) {
    return {WalkOutcome::kPathTooLong, {}};
  }
  DirectoryOpening root = fs.open_directory(std::string(listing.root));
  if (root.directory == nullptr) {
    return {root.failure == OpenFailure::kExhausted ? WalkOutcome::kTooDeep : WalkOutcome::kRootUnreadable, {}};
  }
  Walker walker(listing, out, style.limits.path, style.separator);
  WalkOutcome outcome = walker.walk_root(std::move(root.directory));
  return {outcome, outcome == WalkOutcome::kReadFailed ? walker.failed_directory() : std::string()};
}

} // namespace treelist
