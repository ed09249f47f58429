#include "walk.h"

#include "path_text.h"
#include "record.h"

#include <string>
#include <vector>

namespace treelist {

namespace {

using platform::Directory;
using platform::DirectoryOpening;
using platform::FileId;
using platform::OpenFailure;
using platform::SearchStep;

// A depth-first walk kept as a stack of levels rather than as recursion, so
// that a level costs a few dozen bytes and its open directory. Each level
// reads its directory twice: a first pass over every entry writes the
// records of its files, then a second pass over its subdirectories enters
// each one as the search meets it and, once that one is walked, goes on with
// the same search from the entry after it. Nothing is read again by its path
// and nothing is counted past, so a directory of any width costs one read of
// each pass, and a tree that changes meanwhile can only lose or gain the
// entries that changed.
//
// When descriptors run short, the directories of outer levels are closed,
// outermost first. A closed level is opened again by name from the nearest
// level still open when the walk comes back to it, accepted only when it is
// the same directory, and its second pass is read from the start up to the
// subdirectory it was in; a level whose directory is another one now is
// passed over like one that has gone, and one whose subdirectory has gone
// ends the walk as a directory that could not be read on.
class Walker {
public:
  Walker(const Listing& listing, platform::TextWriter& out, const platform::PathStyle& style)
      : listing_(listing), out_(out), path_limit_(style.limits.path), separator_(style.separator) {}

  WalkOutcome walk_root(std::unique_ptr<Directory> root) {
    levels_.emplace_back(std::move(root), 0);
    if (WalkOutcome outcome = list_files(); outcome != WalkOutcome::kComplete) {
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
  std::string failed_directory() const { return std::string(relative_.view()); }

private:
  struct Level {
    Level(std::unique_ptr<Directory> opened, std::size_t length)
        : directory(std::move(opened)), relative_length(length) {}

    std::unique_ptr<Directory> directory; // null while closed to spare a descriptor
    std::size_t relative_length;          // of relative_ while at this level
    FileId id;                            // taken when it is closed, to know it again
    bool second_pass = false;             // it has subdirectories to enter
  };

  // The length of the path of `name` in the directory being walked.
  std::size_t path_length(std::string_view name) const { return listing_.root.size() + relative_.size() + name.size(); }

  // The first pass of the top level's directory: a record for each of its
  // files, which are all it asks for; the search tells afterwards whether it
  // passed over a subdirectory to enter. The directory is then set for its
  // second pass; one that has none is left at once, as a subdirectory made
  // meanwhile may be. Inline in both its callers: a walk calls it for every
  // directory it enters, most of them leaves with little or nothing in them,
  // where the call costs the 16-bit build a few per cent of the walk.
  [[gnu::always_inline]] WalkOutcome list_files() {
    Level& level = levels_.back();
    Directory& directory = *level.directory;
    bool first_file = true;
    std::size_t name_room = 0;
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrFiles, entry_)) == SearchStep::kFound) {
      // A drive's volume label is no file of the listing, whichever system's
      // search gives it.
      if ((entry_.attributes & platform::kAttrVolume) != 0 || entry_.id == listing_.output) {
        continue;
      }
      // Every record of the directory has the same directory field, quoted
      // once for all of them, and the same room for the name in a path the
      // system takes; a directory with no files needs neither.
      if (first_file) {
        std::size_t root_and_directory = listing_.root.size() + relative_.size();
        name_room = path_limit_ > root_and_directory ? path_limit_ - root_and_directory : 0;
        directory_field_.clear();
        append_quoted(directory_field_, relative_.view());
        record_.quoted_directory = directory_field_;
        first_file = false;
      }
      if (entry_.name.size() > name_room) {
        return WalkOutcome::kPathTooLong;
      }
      record_.file_name = entry_.name;
      record_.date = entry_.date;
      record_.size = entry_.size;
      write_record(out_, record_);
      if (!out_.ok()) {
        return WalkOutcome::kWriteFailed;
      }
    }
    if (found == SearchStep::kError) {
      return WalkOutcome::kReadFailed;
    }
    level.second_pass = directory.passed_over_subdirectory() && listing_.mode == Mode::kWholeTree;
    if (level.second_pass) {
      directory.restart();
    }
    return WalkOutcome::kComplete;
  }

  // The second pass goes on to the next subdirectory to enter. Hidden and
  // system directories and links to directories carry bits that the mask
  // keeps out; files, which it lets through, are passed over.
  SearchStep next_subdirectory(Directory& directory) {
    SearchStep found = SearchStep::kEnd;
    while ((found = directory.next(platform::kAttrDirectory, entry_)) == SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) != 0) {
        break;
      }
    }
    return found;
  }

  // Enters the top level's next subdirectory, or leaves the level when its
  // second pass has run out.
  WalkOutcome step() {
    if (!levels_.back().second_pass) {
      leave_level();
      return WalkOutcome::kComplete;
    }
    if (levels_.back().directory == nullptr) {
      bool gone = false;
      if (WalkOutcome outcome = resume_top(gone); outcome != WalkOutcome::kComplete || gone) {
        if (gone) {
          leave_level();
        }
        return outcome;
      }
    }
    SearchStep found = next_subdirectory(*levels_.back().directory);
    if (found == SearchStep::kError) {
      return WalkOutcome::kReadFailed;
    }
    if (found == SearchStep::kEnd) {
      leave_level();
      return WalkOutcome::kComplete;
    }
    if (path_length(entry_.name) > path_limit_) {
      return WalkOutcome::kPathTooLong;
    }
    Level& top = levels_.back();
    DirectoryOpening opening = open_below(*top.directory, top, entry_.name);
    if (opening.directory == nullptr) {
      if (opening.failure == OpenFailure::kBroken) {
        relative_.append(entry_.name, separator_);
      }
      return failure_outcome(opening.failure);
    }
    relative_.append(entry_.name, separator_);
    levels_.emplace_back(std::move(opening.directory), relative_.size());
    return list_files();
  }

  void leave_level() {
    levels_.pop_back();
    if (!levels_.empty()) {
      std::size_t begin = levels_.back().relative_length;
      if (levels_.back().directory == nullptr) {
        // The subdirectory just left, which the closed level goes on after.
        left_.assign(relative_.view().substr(begin, relative_.size() - begin - 1));
      }
      relative_.cut(begin);
    }
  }

  // What a subdirectory that would not open means for the walk.
  static WalkOutcome failure_outcome(OpenFailure failure) {
    switch (failure) {
    case OpenFailure::kExhausted:
      return WalkOutcome::kTooDeep;
    case OpenFailure::kBroken:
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
  // open: every other level can be found again from it. The level is known
  // by its place, which no opening moves, rather than by its number, which
  // would cost a division for every directory entered.
  DirectoryOpening open_below(Directory& parent, const Level& keep, std::string_view name) {
    while (true) {
      DirectoryOpening opening = parent.open_subdirectory(name);
      if (opening.failure != OpenFailure::kExhausted || !close_an_outer_level(keep)) {
        return opening;
      }
    }
  }

  bool close_an_outer_level(const Level& keep) {
    for (std::size_t i = 1; i < levels_.size(); ++i) {
      if (&levels_[i] != &keep && levels_[i].directory != nullptr) {
        levels_[i].id = levels_[i].directory->id();
        levels_[i].directory.reset();
        return true;
      }
    }
    return false;
  }

  // Opens the top level's directory again, name by name from the nearest
  // level that is still open, and reads its second pass up to the
  // subdirectory it was in (left_). `gone` when it is not there any more,
  // or is another directory now.
  WalkOutcome resume_top(bool& gone) {
    std::size_t top = levels_.size() - 1;
    std::size_t open = top;
    while (levels_[open].directory == nullptr) {
      --open; // the search root is always open
    }
    std::unique_ptr<Directory> reached;
    for (std::size_t i = open + 1; i <= top; ++i) {
      std::size_t begin = levels_[i - 1].relative_length;
      std::string name(relative_.view().substr(begin, levels_[i].relative_length - begin - 1));
      Directory& parent = reached == nullptr ? *levels_[open].directory : *reached;
      DirectoryOpening opening = open_below(parent, levels_[open], name);
      if (opening.directory == nullptr) {
        WalkOutcome outcome = failure_outcome(opening.failure);
        gone = outcome == WalkOutcome::kComplete;
        return outcome;
      }
      if (!(opening.directory->id() == levels_[i].id)) {
        gone = true; // another directory has taken the name
        return WalkOutcome::kComplete;
      }
      reached = std::move(opening.directory);
    }
    levels_[top].directory = std::move(reached);
    // Where the level stood is known by the name of the subdirectory it was
    // in; without that name there is no telling which of its subdirectories
    // are still to come.
    SearchStep found = SearchStep::kEnd;
    while ((found = next_subdirectory(*levels_[top].directory)) == SearchStep::kFound) {
      if (entry_.name == left_) {
        return WalkOutcome::kComplete;
      }
    }
    return WalkOutcome::kReadFailed;
  }

  const Listing& listing_;
  platform::TextWriter& out_;
  std::size_t path_limit_;
  char separator_;
  std::vector<Level> levels_;
  PathText relative_;           // below the search root, ending in a separator; grows and shrinks with the descent
  std::string directory_field_; // relative_ as the records of the top level's files quote it
  ListingRecord record_;        // of the file being listed, in directory_field_
  std::string left_;            // the subdirectory last walked, which the level now on top goes on after
  platform::FindEntry entry_;   // one entry serves every level: a level is done with it before it descends
};

} // namespace

WalkResult walk(platform::DirectoryOpening root, const Listing& listing, const platform::PathStyle& style,
                platform::TextWriter& out) {
  // A root whose path the system cannot take back gives only unusable records.
  if (listing.root.size() > style.limits.path) {
    return {WalkOutcome::kPathTooLong, {}};
  }
  if (root.directory == nullptr) {
    return {root.failure == OpenFailure::kExhausted ? WalkOutcome::kTooDeep : WalkOutcome::kRootUnreadable, {}};
  }
  Walker walker(listing, out, style);
  WalkOutcome outcome = walker.walk_root(std::move(root.directory));
  return {outcome, outcome == WalkOutcome::kReadFailed ? walker.failed_directory() : std::string()};
}

} // namespace treelist
