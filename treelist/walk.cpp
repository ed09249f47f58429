#include "walk.h"

#include "record.h"

#include <string>

namespace treelist {

namespace {

using platform::Directory;
using platform::EntryDetail;
using platform::FindEntry;
using platform::SearchStep;

class Walker {
public:
  Walker(const Listing& listing, platform::TextWriter& out, std::size_t path_limit, char separator)
      : listing_(listing), out_(out), path_limit_(path_limit), separator_(separator) {}

  WalkOutcome walk_root(Directory& root) { return walk_level(root); }

private:
  // The length of the path of `name` in the directory being walked.
  std::size_t path_length(const std::string& name) const {
    return listing_.root.size() + relative_.size() + name.size();
  }

  WalkOutcome walk_level(Directory& directory) {
    // The files, by entry; every attribute matches, directories are passed over.
    while (directory.next(platform::kAttrAll, EntryDetail::kFullForFiles, entry_) == SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) != 0 || entry_.id == listing_.output) {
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
    if (listing_.mode == Mode::kRootOnly) {
      return WalkOutcome::kComplete;
    }

    // The subdirectories, by entry; hidden ones and links to directories carry
    // bits outside the mask and do not come.
    directory.rewind();
    while (directory.next(platform::kAttrDirectory, EntryDetail::kNameAndAttributes, entry_) == SearchStep::kFound) {
      if ((entry_.attributes & platform::kAttrDirectory) == 0) {
        continue;
      }
      if (path_length(entry_.name) > path_limit_) {
        return WalkOutcome::kPathTooLong;
      }
      platform::DirectoryOpening opening = directory.open_subdirectory(entry_.name);
      if (opening.directory == nullptr) {
        // One that cannot be read, or that has gone since, holds nothing to list.
        if (opening.failure == platform::OpenFailure::kExhausted) {
          return WalkOutcome::kTooDeep;
        }
        continue;
      }
      std::size_t length = relative_.size();
      relative_ += entry_.name;
      relative_ += separator_;
      WalkOutcome outcome = walk_level(*opening.directory);
      if (outcome != WalkOutcome::kComplete) {
        return outcome;
      }
      relative_.resize(length);
    }
    return WalkOutcome::kComplete;
  }

  const Listing& listing_;
  platform::TextWriter& out_;
  std::size_t path_limit_;
  char separator_;
  std::string relative_; // below the search root, ending in a separator; grows and shrinks with the descent
  FindEntry entry_;      // one entry serves every level: a level is done with it before it descends
};

} // namespace

WalkOutcome walk(platform::FileSystem& fs, const Listing& listing, platform::TextWriter& out) {
  // A root whose path the system cannot take back gives only unusable records.
  if (listing.root.size() > fs.path_limit()) {
    return WalkOutcome::kPathTooLong;
  }
  auto root = fs.open_directory(std::string(listing.root));
  if (root == nullptr) {
    return WalkOutcome::kRootUnreadable;
  }
  Walker walker(listing, out, fs.path_limit(), fs.separator());
  return walker.walk_root(*root);
}

} // namespace treelist
