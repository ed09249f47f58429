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
// short and opened again when the walk comes back to them. One read of a
// directory lists its files and keeps the names of the subdirectories to
// enter, as many as a batch of bounded size holds; a directory with more is
// read again for the next batch, from after the names it gave. So the walk's
// memory grows with the depth of the tree only, and a directory of any width
// is walked.
class Walker {
public:
  Walker(platform::FileSystem& fs, const Listing& listing, platform::TextWriter& out, const platform::PathStyle& style)
      : fs_(fs), listing_(listing), out_(out), path_limit_(style.limits.path), separator_(style.separator),
        batch_room_(kBatchNames * (longest_name(style.limits) + 1)) {}

  WalkOutcome walk_root(std::unique_ptr<Directory> root) {
    levels_.emplace_back(std::move(root), 0);
    if (WalkOutcome outcome = list_level_files(); outcome != WalkOutcome::kComplete) {
      return outcome;
    }
    if (listing_.mode == Mode::kRootOnly) {
      return WalkOutcome::kComplete;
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
    Level(std::unique_ptr<Directory> opened, std::size_t length)
        : directory(std::move(opened)), relative_length(length) {}

    std::unique_ptr<Directory> directory; // null while closed to spare a descriptor
    std::size_t relative_length;          // of relative_ while at this level
    std::size_t scanned = 0;              // subdirectories to enter whose names it has taken
    bool read_through = false;            // none is left beyond them
    std::string batch;                    // the names not taken in before, each ended by a NUL
    std::size_t next_name = 0;            // the next of them to enter
  };

  // Names a batch has room for: the longest that the system allows, or
  // that any system here allows where it states no limit.
  static constexpr std::size_t kBatchNames = 16;
  static constexpr std::size_t kLongestHostName = 255;
  static std::size_t longest_name(const platform::PathLimits& limits) {
    if (limits.name == platform::kNoLimit || limits.extension == platform::kNoLimit) {
      return kLongestHostName;
    }
    return limits.name + limits.extension;
  }

  // The length of the path of `name` in the directory being walked.
  std::size_t path_length(std::string_view name) const { return listing_.root.size() + relative_.size() + name.size(); }

  // Whether one more name of any length fits the level's batch.
  bool has_room(const Level& level) const { return level.batch.size() + batch_room_ / kBatchNames <= batch_room_; }

  void take_name(Level& level) const {
    ++level.scanned;
    level.batch += entry_.name;
    level.batch += '\0';
  }

  // The one read of the top level's directory: its own files, and the first
  // batch of its subdirectories to enter.
  WalkOutcome list_level_files() {
    Level& level = levels_.back();
    bool more = false;
    SearchStep found = SearchStep::kEnd;
    while ((found = level.directory->next(platform::kAttrAll, entry_)) == SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) != 0) {
        // Hidden and system directories and links to directories carry bits
        // that keep them out; they are not entered.
        if (listing_.mode == Mode::kWholeTree &&
            platform::attributes_match(entry_.attributes, platform::kAttrDirectory)) {
          if (has_room(level) && !more) {
            take_name(level);
          } else {
            more = true;
          }
        }
        continue;
      }
      // A drive's volume label is no file of the listing, whichever system's
      // search gives it.
      if ((entry_.attributes & platform::kAttrVolume) != 0 || entry_.id == listing_.output) {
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
    if (found == SearchStep::kError) {
      return WalkOutcome::kReadFailed;
    }
    level.read_through = !more;
    return WalkOutcome::kComplete;
  }

  // A read goes on to the next subdirectory to enter; files, which the mask
  // lets through, are passed over.
  SearchStep next_subdirectory(Directory& directory) {
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrDirectory, entry_)) == SearchStep::kFound) {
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

  // The next batch of the top level's subdirectories, from a new read of its
  // directory that passes over the names it gave before.
  WalkOutcome fill_batch() {
    std::size_t top = levels_.size() - 1;
    if (WalkOutcome outcome = read_again(top); outcome != WalkOutcome::kComplete) {
      return outcome;
    }
    Level& level = levels_[top];
    level.batch.clear();
    level.next_name = 0;
    if (level.directory == nullptr) {
      level.read_through = true; // gone since: nothing more to enter there
      return WalkOutcome::kComplete;
    }
    while (has_room(level)) {
      SearchStep found = next_subdirectory(*level.directory);
      if (found == SearchStep::kError) {
        return WalkOutcome::kReadFailed;
      }
      if (found == SearchStep::kEnd) {
        level.read_through = true;
        break;
      }
      take_name(level);
    }
    return WalkOutcome::kComplete;
  }

  // Opens level `top`'s directory anew, past the subdirectories it gave:
  // the search root by its path (closing the one open first if that is what
  // it takes), any other level by name from the levels above.
  WalkOutcome read_again(std::size_t top) {
    if (top != 0) {
      levels_[top].directory.reset();
      return reopen_top();
    }
    DirectoryOpening again = fs_.open_directory(std::string(listing_.root));
    if (again.failure == OpenFailure::kExhausted) {
      levels_[0].directory.reset();
      again = fs_.open_directory(std::string(listing_.root));
    }
    if (again.directory == nullptr) {
      return again.failure == OpenFailure::kExhausted ? WalkOutcome::kTooDeep
             : again.failure == OpenFailure::kBroken  ? WalkOutcome::kReadFailed
                                                      : WalkOutcome::kComplete;
    }
    levels_[0].directory = std::move(again.directory);
    return pass_over_taken(levels_[0]);
  }

  // Reads past the subdirectories whose names the level took before, where
  // a later batch is still to come from this read.
  WalkOutcome pass_over_taken(Level& level) {
    if (level.read_through) {
      return WalkOutcome::kComplete;
    }
    for (std::size_t passed = 0; passed < level.scanned; ++passed) {
      SearchStep found = next_subdirectory(*level.directory);
      if (found == SearchStep::kError) {
        return WalkOutcome::kReadFailed;
      }
      if (found == SearchStep::kEnd) {
        break;
      }
    }
    return WalkOutcome::kComplete;
  }

  // Opens the top level's directory again when it was closed; false when it
  // has gone since, and with it everything more to list there.
  WalkOutcome reach_top(bool& gone) {
    gone = false;
    if (levels_.back().directory == nullptr) {
      if (WalkOutcome outcome = reopen_top(); outcome != WalkOutcome::kComplete) {
        return outcome;
      }
      gone = levels_.back().directory == nullptr;
    }
    return WalkOutcome::kComplete;
  }

  // Enters the top level's next subdirectory, or leaves the level when none is left.
  WalkOutcome step() {
    bool gone = false;
    if (levels_.back().next_name == levels_.back().batch.size()) {
      if (levels_.back().read_through) {
        leave_level();
        return WalkOutcome::kComplete;
      }
      // An empty batch ends the level at the next step.
      return fill_batch();
    }
    Level& top = levels_.back();
    std::string name(top.batch.c_str() + top.next_name);
    top.next_name += name.size() + 1;
    if (path_length(name) > path_limit_) {
      return WalkOutcome::kPathTooLong;
    }
    if (WalkOutcome outcome = reach_top(gone); outcome != WalkOutcome::kComplete || gone) {
      if (gone) {
        leave_level();
      }
      return outcome;
    }
    std::size_t index = levels_.size() - 1;
    DirectoryOpening opening = open_below(*levels_[index].directory, index, name);
    if (opening.directory == nullptr) {
      return failure_outcome(opening.failure, name);
    }
    relative_ += name;
    relative_ += separator_;
    levels_.emplace_back(std::move(opening.directory), relative_.size());
    return list_level_files();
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
  // level that is still open, and reads past the subdirectories whose names
  // it took; leaves it null when the directory has gone.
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
    levels_[top].directory = std::move(reached);
    return pass_over_taken(levels_[top]);
  }

  platform::FileSystem& fs_;
  const Listing& listing_;
  platform::TextWriter& out_;
  std::size_t path_limit_;
  char separator_;
  std::size_t batch_room_; // the bytes of names a level holds at most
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
  Walker walker(fs, listing, out, style);
  WalkOutcome outcome = walker.walk_root(std::move(root.directory));
  return {outcome, outcome == WalkOutcome::kReadFailed ? walker.failed_directory() : std::string()};
}

} // namespace treelist
