// MS-DOS side of file_system.h: files over handles, find-first and find-next, outputs known by their place.
#include "platform/file_system.h"

#include "platform/dos_path.h"

#include "dos_forms.h"
#include "dos_services.h"
#include "find_record.h"
#include "handle_io.h"
#include "kept_directories.h"
#include "runtime/byte_scan.h"
#include "runtime/dos_call.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

OpenFailure failure_of(std::uint16_t error) {
  switch (error) {
  case dos::kTooManyOpenFiles:
  case dos::kNotEnoughMemory:
    return OpenFailure::kExhausted;
  case dos::kFileNotFound:
  case dos::kPathNotFound:
  case dos::kAccessDenied:
  case dos::kInvalidDrive:
    return OpenFailure::kUnavailable;
  default:
    return OpenFailure::kBroken;
  }
}

// The output files of the run that are still open, kept where the break
// handler finds them without allocating: the handle and the place (for the
// delete, and to tell the file apart from the entries of a directory
// search). The place is absolute, since a break may come while a
// resolution has made another directory current. A file has no number of
// its own here, so an output's id is the number of its opening, and an
// entry of a search is given it only where the entry's directory and name
// are the output's place, byte for byte; every other entry has none.
struct OpenOutput {
  bool taken = false; // by an output file object, open or not
  bool open = false;
  bool device = false;
  std::uint16_t handle = 0;
  FileId id;
  std::array<char, 96> place{}; // absolute directory form and stored name; empty when unknown
  std::size_t name_at = 0;      // where the stored name begins in `place`
  std::size_t place_length = 0;
};
constexpr std::size_t kOutputSlots = 2;
std::array<OpenOutput, kOutputSlots> open_outputs;
std::uint32_t outputs_opened = 0;

// The id of the open output that lies in `directory` (its absolute form,
// ending in a backslash) under `name`, or none.
FileId output_at(std::string_view directory, std::string_view name) {
  for (const OpenOutput& output : open_outputs) {
    if (output.open && output.place_length != 0 && output.place_length - output.name_at == name.size() &&
        output.name_at == directory.size() &&
        std::memcmp(output.place.data() + output.name_at, name.data(), name.size()) == 0 &&
        std::memcmp(output.place.data(), directory.data(), directory.size()) == 0) {
      return output.id;
    }
  }
  return FileId{};
}

bool copy_text(std::string_view text, char* destination, std::size_t room) {
  if (text.size() >= room) {
    return false;
  }
  std::memcpy(destination, text.data(), text.size());
  destination[text.size()] = '\0';
  return true;
}

// The NUL device is read as the empty file it is on DOS itself; DOSBox's
// answers every read with a full count of nothing.
class DosInputFile final : public InputFile {
public:
  DosInputFile(std::uint16_t handle, DosDate date, bool empty) : handle_(handle), date_(date), empty_(empty) {}
  ~DosInputFile() override { dos::close_handle(handle_); }
  DosInputFile(const DosInputFile&) = delete;
  DosInputFile& operator=(const DosInputFile&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    return empty_ ? 0 : dos::read_handle(handle_, buffer, size);
  }
  DosDate date() const override { return date_; }
  // DOS keeps no number for a file and tells no handle's place, so an input
  // is no file that can be told apart (nor is standard output).
  FileId id() const override { return FileId{}; }

private:
  std::uint16_t handle_;
  DosDate date_;
  bool empty_;
};

class DosOutputFile final : public OutputFile {
public:
  explicit DosOutputFile(OpenOutput& slot) : slot_(slot) { slot_.taken = true; }
  ~DosOutputFile() override {
    close();
    slot_.taken = false;
  }
  DosOutputFile(const DosOutputFile&) = delete;
  DosOutputFile& operator=(const DosOutputFile&) = delete;

  bool write(const char* data, std::size_t size) override {
    return slot_.open && !discarded_ && dos::write_fully(slot_.handle, data, size);
  }
  // Closed once; a file that the discard closed already has nothing to lose.
  bool close() override {
    if (!slot_.open) {
      return true;
    }
    slot_.open = false;
    return dos::close_handle(slot_.handle) && !discarded_;
  }
  FileId id() const override { return slot_.id; }

  // There is no lock to keep here, and the system writes a file's directory
  // entry when the file is closed, which must not happen to an entry already
  // removed: the file is emptied, closed, and only then deleted by its
  // absolute place, never by a name relative to a current directory that a
  // break may find changed. A device is left as it is, and a file marked
  // read-only since it was created is never deleted.
  void discard() noexcept override {
    if (discarded_) {
      return;
    }
    discarded_ = true;
    if (slot_.device) {
      return;
    }
    // A file whose close failed is deleted by its place all the same.
    if (slot_.open) {
      dos::truncate_handle(slot_.handle);
      slot_.open = false;
      dos::close_handle(slot_.handle);
    }
    if (slot_.place[0] == '\0') {
      return;
    }
    std::uint16_t error = 0;
    std::optional<std::uint8_t> attributes = dos::file_attributes(slot_.place.data(), error);
    if (attributes && (*attributes & dos::kReadOnlyAttribute) == 0) {
      dos::delete_file(slot_.place.data(), error);
    }
  }

private:
  OpenOutput& slot_;
  bool discarded_ = false;
};

class DosFileSystem;

// Freed blocks of directories, kept for the next ones a walk opens.
struct SpareBlocks {
  static constexpr std::size_t kCount = 4;
  std::array<void*, kCount> blocks{};
  std::size_t count = 0;
};
SpareBlocks spare_directories;

// A directory searched with find-first and find-next on a find record of its
// own, so each level of a walk keeps its search while a deeper one runs and
// a directory of any width costs these 43 bytes and its path.
class DosDirectory final : public Directory {
public:
  // The directory at `directory` followed by `name` and a backslash (`name`
  // empty for `directory` itself, which then ends in a backslash), or why it
  // cannot be searched. A path past the room of one is past anything the
  // system searches.
  static DirectoryOpening open(std::string_view directory, std::string_view name) {
    if (directory.size() + name.size() + 1 >= kPathRoom) {
      return DirectoryOpening{nullptr, OpenFailure::kUnavailable};
    }
    auto opened = std::make_unique<DosDirectory>();
    char* at = opened->path_;
    std::memcpy(at, directory.data(), directory.size());
    at += directory.size();
    if (!name.empty()) {
      std::memcpy(at, name.data(), name.size());
      at += name.size();
      *at++ = '\\';
    }
    opened->length_ = static_cast<std::size_t>(at - opened->path_);
    std::uint16_t error = opened->start();
    if (error != 0) {
      return DirectoryOpening{nullptr, failure_of(error)};
    }
    return DirectoryOpening{std::move(opened), OpenFailure::kNone};
  }

  // A walk makes and drops one of these for every directory it enters: a
  // few blocks of this size are kept for the next ones, which spares the
  // arena's search and merge for each. The class is final, so every block
  // asked for or given back here is of its size; the delete is the plain
  // one, the only one a class's delete expression calls when it has both.
  // Made by hand, so that making one is no zeroing of the path and the
  // record, which the open and every find-first fill.
  DosDirectory() noexcept;

  static void* operator new(std::size_t size) {
    if (spare_directories.count > 0) {
      return spare_directories.blocks[--spare_directories.count];
    }
    return ::operator new(size);
  }
  static void operator delete(void* block) noexcept {
    if (spare_directories.count < SpareBlocks::kCount) {
      spare_directories.blocks[spare_directories.count++] = block;
      return;
    }
    ::operator delete(block);
  }

  SearchStep next(std::uint8_t mask, FindEntry& entry) override {
    if (state_ >= State::kEnded) {
      return ended();
    }
    bool found = state_ == State::kPending;
    state_ = State::kReading;
    while (true) {
      if (!found) {
        std::uint16_t error = 0;
        if (!dos::find_next(record_, error)) {
          finish(error);
          return ended();
        }
      }
      found = false;
      // A volume label the system gives is handed on as it comes; the walk
      // knows it by its bit.
      std::uint8_t attributes = record_[dos::kRecordAttribute];
      if (dos::is_dot_entry(record_)) {
        continue;
      }
      if (!attributes_match(attributes, mask)) {
        passed_over_subdirectory_ = passed_over_subdirectory_ || matches_directory_search(attributes);
        continue;
      }
      entry.name = name_found();
      entry.attributes = attributes;
      // A directory, and every entry of a narrower search, comes by name
      // and attributes alone.
      if (gives_details(mask) && (attributes & kAttrDirectory) == 0) {
        dos::read_found_details(record_, entry);
        entry.id = may_hold_output() ? output_at(path(), entry.name) : FileId{};
      }
      return SearchStep::kFound;
    }
  }

  // The name of the entry found, its terminator found by a scan inline
  // rather than a call of memchr: a walk asks it of nearly every entry of
  // both passes.
  std::string_view name_found() const {
    return dos::found_name(record_, dos::scan_for_byte(dos::name_field(record_), 0, dos::kRecordNameBytes));
  }

  // A new find-first on the same directory: nothing on DOS can put another
  // one in its place while the program runs.
  void restart() override { start(); }
  bool passed_over_subdirectory() const override { return passed_over_subdirectory_; }
  // DOS keeps no number for a directory; its place is all there is.
  FileId id() const override { return FileId{}; }

  DirectoryOpening open_subdirectory(std::string_view name) override { return open(path(), name); }

private:
  // Begins the search; the first entry waits in the record. Hidden, system
  // and directory entries are all asked for and the caller's mask applied
  // here, since a search that asks for the label may give nothing else.
  // Gives 0, or the error of a directory that cannot be searched.
  std::uint16_t start() {
    passed_over_subdirectory_ = false;
    // The pattern is the path with "*.*" after it, written where the path
    // ends: the path is a view of its own length, so it stays as it was.
    std::memcpy(path_ + length_, "*.*", 4);
    std::uint16_t error = 0;
    if (dos::find_first(path_, kAttrHidden | kAttrSystem | kAttrDirectory, record_, error)) {
      state_ = State::kPending;
      return 0;
    }
    finish(error);
    return state_ == State::kFailed ? error : 0;
  }

  void finish(std::uint16_t error) {
    state_ = error != dos::kNoMoreFiles && error != dos::kFileNotFound ? State::kFailed : State::kEnded;
  }
  SearchStep ended() const { return state_ == State::kFailed ? SearchStep::kError : SearchStep::kEnd; }

  // Whether an open output lies in this directory, worked out again only
  // when an output has been opened since: the entries of any other
  // directory are none of them.
  bool may_hold_output() {
    if (outputs_checked_ != outputs_opened) {
      outputs_checked_ = outputs_opened;
      holds_output_ = false;
      for (const OpenOutput& output : open_outputs) {
        holds_output_ = holds_output_ || (output.place_length != 0 && output.name_at == length_ &&
                                          std::memcmp(output.place.data(), path_, length_) == 0);
      }
    }
    return holds_output_;
  }

  // Room for a directory's path and its backslash; the pattern's "*.*" and
  // its terminator have four bytes of their own after it.
  static constexpr std::size_t kPathRoom = 96;

  std::string_view path() const { return {path_, length_}; }

  // Both are filled before they are read: the path when the directory is
  // opened, the record by each find-first.
  char path_[kPathRoom + 4]; // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::size_t length_ = 0;
  std::uint32_t outputs_checked_ = 0; // outputs_opened when holds_output_ was worked out
  bool holds_output_ = false;
  dos::FindRecord record_; // NOLINT(cppcoreguidelines-pro-type-member-init)
  // kPending: the record holds an entry not handed out yet, the first.
  enum class State : std::uint8_t { kReading, kPending, kEnded, kFailed };
  State state_ = State::kReading;
  bool passed_over_subdirectory_ = false;
};

// Defined apart from its declaration, so that it is the class's own and a
// value-initialised one is not zeroed first.
DosDirectory::DosDirectory() noexcept = default;

class DosFileSystem final : public FileSystem {
public:
  // Where a redirected standard output writes is the shell's to know: DOS
  // tells no handle's place, so a file read into its own output is not
  // told from any other (DosInputFile::id).
  std::optional<FileId> standard_output_file() override { return std::nullopt; }

  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    std::uint16_t error = 0;
    std::optional<std::uint16_t> handle = dos::open_for_reading(path.c_str(), error);
    if (!handle) {
      return nullptr;
    }
    // A device has no last write; it shows the day it is read.
    if (dos::is_device(*handle)) {
      return std::make_unique<DosInputFile>(*handle, dos::today(), dos::is_null_device(*handle));
    }
    std::optional<dos::FileStamp> stamp = dos::file_stamp(*handle);
    return std::make_unique<DosInputFile>(*handle, DosDate{stamp ? stamp->date : std::uint16_t{0}}, false);
  }

  OutputOpening open_write(const std::string& path) override {
    // The system would make a file named by the wildcard itself, which no
    // DOS program can open again.
    if (path.find_first_of("*?") != std::string::npos) {
      return OutputOpening{nullptr, OpenFailure::kUnavailable};
    }
    // The system may not refuse to write over a read-only file (DOSBox
    // does not), so its bit is read first and the file left as it is.
    std::uint16_t error = 0;
    std::optional<std::uint8_t> attributes = dos::file_attributes(path.c_str(), error);
    if (attributes && (*attributes & dos::kReadOnlyAttribute) != 0) {
      return OutputOpening{nullptr, OpenFailure::kUnavailable};
    }
    OpenOutput* slot = free_slot();
    if (slot == nullptr) {
      return OutputOpening{nullptr, OpenFailure::kExhausted};
    }
    // The place is worked out before the file is created, so that nothing
    // between the create and the slot being filled can fail.
    std::optional<std::string> place = place_of(path);
    auto file = std::make_unique<DosOutputFile>(*slot);
    std::optional<std::uint16_t> handle = dos::create_file(path.c_str(), error);
    if (!handle) {
      return OutputOpening{nullptr, failure_of(error)};
    }
    slot->handle = *handle;
    slot->place[0] = '\0'; // a file whose place cannot be told is emptied, never deleted
    slot->id = FileId{0, ++outputs_opened};
    slot->device = dos::is_device(*handle);
    slot->place_length = 0;
    slot->name_at = 0;
    // A device, or a file whose place cannot be told, is no entry of any search.
    if (!slot->device && place && copy_text(*place, slot->place.data(), slot->place.size())) {
      slot->place_length = place->size();
      slot->name_at = place->rfind('\\') + 1;
    }
    slot->open = true;
    return OutputOpening{std::move(file), OpenFailure::kNone};
  }

  std::optional<std::string> current_directory() override {
    std::uint16_t error = 0;
    std::optional<std::string> below = dos::drive_directory(0, error);
    if (!below) {
      return std::nullopt;
    }
    return dos::absolute_form(dos::current_drive(), *below);
  }

  // A directory whose absolute form is longer than a path may be cannot be
  // named again by it, and is not reached; one reached is handed over open.
  DirectoryResolution resolve_directory(const std::string& path) override {
    DirectoryResolution reached = reach(path);
    if (reached.path && reached.path->size() > kDosPathLimits.path) {
      return DirectoryResolution{std::nullopt, OpenFailure::kUnavailable, {}};
    }
    if (reached.path) {
      reached.opened = open_directory(*reached.path);
    }
    return reached;
  }

  DirectoryOpening open_directory(const std::string& path) override {
    std::string directory = path;
    if (directory.empty() || !(separates(kDosPathStyle, directory.back()) || directory.back() == ':')) {
      directory += '\\';
    }
    return DosDirectory::open(directory, {});
  }

  // The system's own forms and limits: 8.3 names, paths of 80, directories
  // of 65, current directories of 79.
  PathStyle style() const override { return kDosPathStyle; }

private:
  // Reached by making it current on its drive and reading that back, then
  // putting the drive's directory back as it was; the current drive never
  // changes. The directory to put back is noted before the change, so that
  // a break or any other way out of the run in between puts it back too.
  static DirectoryResolution reach(const std::string& path) {
    std::string entered = dos::path_to_enter(path);
    std::uint8_t drive = dos::drive_number(entered);
    if (drive == 0) {
      drive = dos::current_drive();
    }
    std::uint16_t error = 0;
    std::optional<std::string> before = dos::drive_directory(drive, error);
    if (!before) {
      return DirectoryResolution{std::nullopt, failure_of(error), {}};
    }
    if (!dos::keep_directory(drive, dos::absolute_form(drive, *before))) {
      return DirectoryResolution{std::nullopt, OpenFailure::kExhausted, {}};
    }
    std::optional<std::string> after;
    if (dos::change_directory(entered.c_str(), error)) {
      dos::directory_changed();
      after = dos::drive_directory(drive, error);
    }
    dos::put_back_directories();
    if (!after) {
      return DirectoryResolution{std::nullopt, failure_of(error), {}};
    }
    return DirectoryResolution{dos::absolute_form(drive, *after), OpenFailure::kNone, {}};
  }

  static OpenOutput* free_slot() {
    for (OpenOutput& output : open_outputs) {
      if (!output.taken) {
        return &output;
      }
    }
    return nullptr;
  }

  // The absolute form of the directory that `path` lies in, a backslash and
  // the name the system stores the file under; none when the directory
  // cannot be reached.
  static std::optional<std::string> place_of(const std::string& path) {
    PathParts parts = split_path(path, kDosNameStyle);
    std::string directory = parts.drive + parts.directory;
    DirectoryResolution reached = reach(directory);
    if (!reached.path) {
      return std::nullopt;
    }
    std::string place = *reached.path;
    if (place.back() != '\\') {
      place += '\\';
    }
    place += dos::stored_name(path);
    return place;
  }
};

} // namespace

FileSystem& host_file_system() {
  static DosFileSystem file_system;
  return file_system;
}

} // namespace platform
