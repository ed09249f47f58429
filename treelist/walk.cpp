#include "walk.h"

#include "record.h"

#include <string>
#include <vector>

namespace treelist {

namespace {

using platform::Directory;
using platform::DirectoryOpening;
using platform::FindEntry;
using platform::OpenFailure;
using platform::SearchStep;

// A depth-first walk kept as a stack of levels rather than as recursion, so
// that a level costs a few dozen bytes and its open directory, and so that
// the directories of the outer levels can be closed when descriptors run
// short and opened again when the walk comes back to them.
class Walker {
public:
  Walker(const Listing& listing, platform::TextWriter& out, std::size_t path_limit, char separator)
      : listing_(listing), out_(out), path_limit_(path_limit), separator_(separator) {}

  WalkOutcome walk_root(std::unique_ptr<Directory> root) {
    levels_.push_back(Level{std::move(root), 0, 0, 0});
    if (WalkOutcome outcome = read_level(*levels_.back().directory); outcome != WalkOutcome::kComplete) {
      return outcome;
    }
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
    std::size_t names_begin;              // its subdirectories' names in pending_
    std::size_t next_name;                // the next of them to visit
    std::size_t relative_length;          // of relative_ while at this level
  };

  // The length of the path of `name` in the directory being walked.
  std::size_t path_length(std::string_view name) const { return listing_.root.size() + relative_.size() + name.size(); }

  // Lists the directory's files and, in the whole-tree mode, keeps the names
  // of the subdirectories to enter: one read of the directory serves both.
  WalkOutcome read_level(Directory& directory) {
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrAll, entry_)) == SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) != 0) {
        // Hidden directories and links to directories carry bits that keep
        // them out; they are not entered.
        if (listing_.mode == Mode::kWholeTree &&
            platform::attributes_match(entry_.attributes, platform::kAttrDirectory)) {
          pending_ += entry_.name;
          pending_ += '\0';
        }
        continue;
      }
      if (entry_.id == listing_.output) {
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

  // Enters the top level's next subdirectory, or leaves the level when none is left.
  WalkOutcome step() {
    Level& top = levels_.back();
    if (top.next_name == pending_.size()) {
      pending_.resize(top.names_begin);
      levels_.pop_back();
      if (!levels_.empty()) {
        relative_.resize(levels_.back().relative_length);
      }
      return WalkOutcome::kComplete;
    }
    std::string_view name(pending_.c_str() + top.next_name);
    top.next_name += name.size() + 1;
    if (path_length(name) > path_limit_) {
      return WalkOutcome::kPathTooLong;
    }
    if (top.directory == nullptr) {
      if (WalkOutcome outcome = reopen_top();
          outcome != WalkOutcome::kComplete || levels_.back().directory == nullptr) {
        return outcome; // gone since: nothing more to list here
      }
    }
    std::size_t index = levels_.size() - 1;
    DirectoryOpening opening = open_below(*levels_[index].directory, index, std::string(name));
    if (opening.directory == nullptr) {
      return failure_outcome(opening.failure, name);
    }
    relative_ += name;
    relative_ += separator_;
    std::size_t names_begin = pending_.size();
    levels_.push_back(Level{std::move(opening.directory), names_begin, names_begin, relative_.size()});
    return read_level(*levels_.back().directory);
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
  // level that is still open; leaves it null when the directory has gone.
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
        levels_[top].next_name = pending_.size();
        return WalkOutcome::kComplete;
      }
      reached = std::move(opening.directory);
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
  std::string pending_;  // the names of the subdirectories still to visit, level after level, each ended by a NUL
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
