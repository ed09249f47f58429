#pragma once

#include "platform/byte_stream.h"
#include "platform/dos_date.h"
#include "platform/path_style.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Which file an open stream or a directory entry is: equal ids, same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The numbers within a device first: they tell most files apart at once,
  // and on a system that has none, every file but an output.
  friend bool operator==(const FileId& a, const FileId& b) { return a.inode == b.inode && a.device == b.device; }
};

// Attribute bits of a directory entry.
enum Attribute : std::uint8_t {
  kAttrHidden = 0x02, // the name begins with "."
  kAttrSystem = 0x04, // neither a regular file nor a directory, or a link to a directory
  // The volume-label bit of the attribute byte. A backend hands on what its
  // system's search gives: a DOS search may give a drive's label as an entry
  // of its root (the in-memory double gives it to a search whose mask holds
  // every bit, as the old system did); Linux has no labels, and a Windows
  // search gives none. A walk that lists files skips the label itself.
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrAll = 0xFF,
  // Every file, hidden and system ones and a label among them, and no
  // directory: a walk's pass over the files of a directory.
  kAttrFiles = kAttrAll & ~kAttrDirectory,
};

// An entry with none of the hidden, system and directory bits always matches;
// any other only when the mask holds each of its bits among those three.
constexpr bool attributes_match(std::uint8_t attributes, std::uint8_t mask) {
  constexpr unsigned guarded = kAttrHidden | kAttrSystem | kAttrDirectory;
  return ((attributes & guarded) & ~static_cast<unsigned>(mask)) == 0;
}

// A directory that a search of kAttrDirectory gives: neither hidden nor
// system, nor a link.
constexpr bool matches_directory_search(std::uint8_t attributes) {
  return (attributes & kAttrDirectory) != 0 && attributes_match(attributes, kAttrDirectory);
}

// Whether a search under `mask` fills the details of the files it gives:
// one that asks for every file does.
constexpr bool gives_details(std::uint8_t mask) {
  return (mask & (kAttrHidden | kAttrSystem)) == (kAttrHidden | kAttrSystem);
}

// One match of a directory search.
struct FindEntry {
  // The full name, as the file system holds it. It is the directory's own
  // copy, as a system's search hands out its names, and holds until that
  // directory's next call of next or restart.
  std::string_view name;
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;
  DosDate date;
  std::uint64_t size = 0;
  FileId id;
};

// kError: the directory could not be read on, or an entry's details could not
// be had, for a reason other than a missing permission or the entry having
// gone since the directory was read (an input/output error, for example).
// Entries refused for permission, or gone, are passed over; a directory that
// is removed or refuses the rest of its entries part of the way through ends
// there (kEnd), after the entries it gave.
enum class SearchStep { kFound, kEnd, kError };

// Why a file or directory could not be opened or reached.
enum class OpenFailure {
  kNone,
  kUnavailable, // not there, not a directory, a link, or no permission
  kExhausted,   // out of descriptors or memory, which says nothing about the file itself
  kInUse,       // an output file that another run holds locked
  kBroken,      // an input/output error, or any other failure of the file system
};

class Directory;
struct DirectoryOpening {
  std::unique_ptr<Directory> directory; // null when it could not be opened
  OpenFailure failure = OpenFailure::kNone;
};

// An open directory. Each caller holds its own, so the levels of a walk never
// share search state; entries come in the file system's order with "." and
// ".." left out. An open directory costs one descriptor (a find record on
// MS-DOS) and at most a few KiB, so that a walk can hold one for each level
// it is in.
class Directory {
public:
  virtual ~Directory() = default;
  // The next entry whose attributes match `mask`. With a mask that asks for
  // every file (gives_details: kAttrAll, kAttrFiles), size, date, time and id
  // are filled for every entry but a directory, which comes by name and
  // attributes alone: a walk opens a directory by its name, and the
  // directory's own details would cost a stat each. Any other mask gives
  // names and attributes alone for every entry, so that a walk's pass over
  // the subdirectories costs no look at its files.
  virtual SearchStep next(std::uint8_t mask, FindEntry& entry) = 0;
  // Whether the search, since the directory was opened or restarted, has
  // left out for its mask a directory that kAttrDirectory would give: a
  // walk's pass over the files (kAttrFiles) tells this way, without being
  // handed each subdirectory, whether a pass over them is needed.
  virtual bool passed_over_subdirectory() const = 0;
  // Starts the search of the same directory over from its first entry, for
  // a second pass: never by its path, so it is the directory read before.
  virtual void restart() = 0;
  // Which directory this is, so that one opened again by name can be told
  // from another that took the name since; none where the system cannot tell.
  virtual FileId id() const = 0;
  // A directory below this one, opened by its name and never through a link;
  // when it cannot be opened, why not, so that a walk can tell a directory it
  // may pass over from running out of room to walk on.
  virtual DirectoryOpening open_subdirectory(std::string_view name) = 0;
};

// A file opened for reading; its bytes, and what its directory entry says.
class InputFile : public ByteSource {
public:
  // Last-write date, in local time.
  virtual DosDate date() const = 0;
  // Which file it is. A system that cannot tell gives FileId{}, and then
  // gives none for standard output either (standard_output_file), so that
  // no two files are taken for one.
  virtual FileId id() const = 0;
};

// A file opened (created or emptied) for writing. A close that fails keeps
// the file's lock until the object is destroyed, so that a run whose output
// was lost at the close can still discard it while no other run can have
// taken it over.
class OutputFile : public ByteSink {
public:
  virtual FileId id() const = 0;

  // Undoes the run's output while the file is still locked. It empties the
  // file through this open file. Then it removes the name the file was
  // opened by, but only when that name is the regular file itself: never a
  // symbolic link, a junction or a device, and never a file that took the
  // name since. No check of the name is ever separate from its removal.
  // Every write after it fails, so nothing buffered reaches the file again.
  // What is left is at worst an empty file. A device or pipe is left alone.
  // It allocates nothing and throws nothing, so the cleanup service may call
  // it from a signal handler or a failed allocation.
  virtual void discard() noexcept = 0;
};

struct OutputOpening {
  std::unique_ptr<OutputFile> file; // null when it could not be opened
  OpenFailure failure = OpenFailure::kNone;
};

struct DirectoryResolution {
  std::optional<std::string> path; // absent when the directory could not be reached
  OpenFailure failure = OpenFailure::kNone;
  // The directory that `path` names, open for a search from the moment it was
  // reached, so that what is done to the path afterwards (a rename, a link
  // put in its place) cannot change which directory is read; null, with the
  // reason, when it was reached but cannot be searched.
  DirectoryOpening opened;
};

// The file system services that the programs use, behind one interface that
// each system's backend implements, so that the logic runs the same on every
// system and against fakes in tests. The environment and the text screen are
// services of their own (environment.h, screen.h); the console is reached
// through the streams that run_main hands a program (program.h).
class FileSystem {
public:
  virtual ~FileSystem() = default;

  // Null when the path cannot be opened, or names a directory.
  virtual std::unique_ptr<InputFile> open_read(const std::string& path) = 0;
  // Creates or empties the file. A regular file is first locked for this
  // run alone (kInUse, with the file left as it was, when another run holds
  // it) and only then emptied; the lock lasts until the file is destroyed. A
  // device or FIFO is opened as it is, so any number of runs may share it.
  virtual OutputOpening open_write(const std::string& path) = 0;

  // The regular file that standard output writes into, if it writes into
  // one, so that a program can refuse to read a file into itself; none for a
  // terminal, a pipe or a device, and none where the system cannot tell.
  virtual std::optional<FileId> standard_output_file() = 0;

  // Absolute form of the current directory, as the system reports it.
  virtual std::optional<std::string> current_directory() = 0;
  // The absolute form of a directory, as the system reports it once the
  // directory is reached, and the directory itself, held open; the current
  // directory is left as it was.
  virtual DirectoryResolution resolve_directory(const std::string& path) = 0;

  virtual DirectoryOpening open_directory(const std::string& path) = 0;

  // How the system writes paths and how long they may be; a path built for a
  // caller that is longer than its limit cannot be used as it stands. Each
  // file system states its own, so that no caller assumes the host's.
  virtual PathStyle style() const = 0;
};

// The host's file system.
FileSystem& host_file_system();

} // namespace platform
