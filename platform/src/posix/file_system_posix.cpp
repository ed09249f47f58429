// Linux side of file_system.h: the file system through openat, getdents64, fstatat and flock.
#include "platform/file_system.h"

#include "platform/cleanup.h"

#include "directory_name.h"
#include "discard_steps.h"
#include "fd_stream.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace posix {
void (*discard_step_hook)(DiscardStep step) = nullptr;
void (*created_hook)() = nullptr;
} // namespace posix

namespace {

FileId id_of(const struct stat& status) {
  return FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

struct LocalStamp {
  DosDate date;
  std::uint16_t time = 0;
};

LocalStamp local_stamp(const struct stat& status) {
  std::tm local{};
  time_t seconds = status.st_mtim.tv_sec;
  if (localtime_r(&seconds, &local) == nullptr) {
    // A time the calendar cannot show lies far outside the word's years.
    return LocalStamp{make_dos_date(seconds < 0 ? 1970 : 9999, 1, 1), 0};
  }
  return LocalStamp{make_dos_date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                    make_dos_time(local.tm_hour, local.tm_min, local.tm_sec)};
}

class PosixInputFile final : public InputFile {
public:
  PosixInputFile(int fd, const struct stat& status) : fd_(fd), date_(local_stamp(status).date), id_(id_of(status)) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override { return posix::read_fd(fd_, buffer, size); }
  DosDate date() const override { return date_; }
  FileId id() const override { return id_; }

private:
  int fd_;
  DosDate date_;
  FileId id_;
};

// Where an output file lies: its directory, held open from before the
// create on, so that the discard reaches that directory whatever happens to
// its path or to the current directory; the file's name in it; and names of
// the run's own beside it, which no one can foresee, to move the file to
// while it is looked at. All of it is made when the file is opened, so that
// the discard, which may run in a signal handler, needs no memory.
class NamePlace {
public:
  static constexpr std::size_t kAsides = 4; // tried in turn where one is taken already
  static constexpr std::size_t kRandom = 8; // bytes of each
  static constexpr std::size_t kAsideSize = sizeof(".discard-") + 2 * kRandom;

  NamePlace() = default;
  ~NamePlace() {
    if (directory_ >= 0) {
      ::close(directory_);
    }
  }
  NamePlace(const NamePlace&) = delete;
  NamePlace& operator=(const NamePlace&) = delete;

  // The place of `path`; false, with errno set, when its directory cannot be opened.
  bool take(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name_.empty()) {
      errno = EISDIR; // as the system refuses to create what a path ending in a slash names
      return false;
    }
    directory_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory_ < 0) {
      return false;
    }
    unsigned char random[kAsides * kRandom];
    fill_random(random, sizeof random);
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kAsides; ++i) {
      char* aside = asides_[i];
      std::memcpy(aside, ".discard-", sizeof(".discard-") - 1);
      char* digits = aside + sizeof(".discard-") - 1;
      for (std::size_t b = 0; b < kRandom; ++b) {
        digits[2 * b] = kHex[random[i * kRandom + b] >> 4];
        digits[2 * b + 1] = kHex[random[i * kRandom + b] & 0xF];
      }
      digits[2 * kRandom] = '\0';
    }
    return true;
  }

  int directory() const { return directory_; }
  const char* name() const { return name_.c_str(); }
  const char* aside(std::size_t i) const { return asides_[i]; }

private:
  // From the system's random source; where that fails, from the clock and
  // the process, which at least differ between runs.
  static void fill_random(unsigned char* bytes, std::size_t size) {
    if (::getrandom(bytes, size, GRND_NONBLOCK) == static_cast<ssize_t>(size)) {
      return;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^
                          static_cast<std::uint64_t>(now.tv_sec);
    for (std::size_t i = 0; i < size; ++i) {
      mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
      bytes[i] = static_cast<unsigned char>(mixed >> 56);
    }
  }

  int directory_ = -1;
  std::string name_;
  char asides_[kAsides][kAsideSize] = {};
};

class PosixOutputFile final : public OutputFile {
public:
  PosixOutputFile() = default;
  ~PosixOutputFile() override {
    close();
    if (spare_ >= 0) {
      ::close(spare_);
    }
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  bool write(const char* data, std::size_t size) override {
    return fd_ >= 0 && !discarded_ && posix::write_fd(fd_, data, size);
  }
  // A copy of the descriptor outlives a close that fails and keeps the lock,
  // which belongs to the open file and not to one descriptor of it; the
  // close of each descriptor reports what the file system could not store.
  bool close() override {
    if (fd_ < 0) {
      return true;
    }
    int spare = regular_ ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    int result = ::close(fd_);
    fd_ = -1;
    if (result == 0 && spare >= 0) {
      ::close(spare);
    } else if (result != 0) {
      spare_ = spare;
    }
    return result == 0;
  }
  FileId id() const override { return id_; }

  void discard() noexcept override {
    int fd = fd_ >= 0 ? fd_ : spare_;
    if (fd < 0 || !regular_ || discarded_) {
      return; // closed complete, or a device: nothing of it is this run's to undo
    }
    discarded_ = true;
    // An ending signal waits until the discard is done, so that it never
    // leaves the file under the name of its own.
    EndingSignalsHeld held;
    // Emptied first: whatever name leads to it, nothing of the listing stays.
    ::ftruncate(fd, 0);
    remove_name();
  }

  void adopt(int fd, FileId id, bool regular) {
    fd_ = fd;
    id_ = id;
    regular_ = regular;
  }

  NamePlace& place() { return place_; }

private:
  bool is_this_file(const char* name) const {
    struct stat status {};
    return ::fstatat(place_.directory(), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
           id_of(status) == id_;
  }

  static void step(posix::DiscardStep reached) {
    if (posix::discard_step_hook != nullptr) {
      posix::discard_step_hook(reached);
    }
  }

  // The name goes only while it is this file itself, never a link to it. A
  // look at the name and its removal would leave a moment in which another
  // file put on the name is the one removed; instead whatever the name holds
  // is moved to this run's own name in one step, and looked at there, where
  // no one else puts anything. This run's file is removed from there; any
  // other goes back under its name, unless yet another took that meanwhile,
  // and is never replaced or removed. Where the file system cannot move
  // without replacing (no RENAME_NOREPLACE: EINVAL), the emptied file keeps
  // its name.
  void remove_name() const {
    const int directory = place_.directory();
    const char* name = place_.name();
    if (!is_this_file(name)) {
      return;
    }
    step(posix::DiscardStep::kLookedAtName);
    const char* aside = nullptr;
    for (std::size_t i = 0; i < NamePlace::kAsides && aside == nullptr; ++i) {
      if (::renameat2(directory, name, directory, place_.aside(i), RENAME_NOREPLACE) == 0) {
        aside = place_.aside(i);
      } else if (errno != EEXIST) {
        return;
      }
    }
    if (aside == nullptr) {
      return;
    }
    step(posix::DiscardStep::kMovedAside);
    if (is_this_file(aside)) {
      ::unlinkat(directory, aside, 0);
    } else {
      ::renameat2(directory, aside, directory, name, RENAME_NOREPLACE);
    }
  }

  int fd_ = -1;
  int spare_ = -1; // after a close that failed: the lock's last descriptor
  FileId id_;
  bool regular_ = false;
  bool discarded_ = false;
  NamePlace place_;
};

OpenFailure failure_of(int error) {
  switch (error) {
  case EMFILE:
  case ENFILE:
  case ENOMEM:
    return OpenFailure::kExhausted;
  case EACCES:
  case EPERM:
  case ENOENT:
  case ENOTDIR:
  case ELOOP:
  case ENAMETOOLONG:
    return OpenFailure::kUnavailable;
  default:
    return OpenFailure::kBroken;
  }
}

// Programs that lock with fcntl or lockf never see a flock, nor it theirs:
// an open file description lock on the whole file is refused by either kind
// held elsewhere. It belongs to this open file, not to the process, so it
// goes only with the descriptor. A system or file system without such locks
// (EINVAL, ENOLCK) leaves the flock alone to keep runs apart.
OpenFailure take_open_file_lock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0 || errno == EINVAL || errno == ENOLCK) {
    return OpenFailure::kNone;
  }
  return errno == EAGAIN || errno == EACCES ? OpenFailure::kInUse : failure_of(errno);
}

// Why a directory could not be reached: whatever the reason, it is not
// there for the run, unless the run itself ran short.
OpenFailure reach_failure(int error) {
  return failure_of(error) == OpenFailure::kExhausted ? OpenFailure::kExhausted : OpenFailure::kUnavailable;
}

// A stat that failed because the entry went away or may not be looked at:
// the entry is passed over. Any other failure is the file system's.
bool passable(int error) { return error == ENOENT || error == EACCES || error == EPERM || error == ENOTDIR; }

// Entries lie at 8-byte boundaries of the buffer.
struct alignas(8) Block {
  char bytes[8];
};

// A directory read with getdents64 into a buffer of its own. Each level of a
// walk keeps its entries there while a deeper level reads, so that coming
// back to a wide directory costs no read of it again; the buffer is small,
// since a walk holds one for each level it is in.
class PosixDirectory final : public Directory {
public:
  explicit PosixDirectory(int fd) : fd_(fd) {}
  ~PosixDirectory() override { ::close(fd_); }
  PosixDirectory(const PosixDirectory&) = delete;
  PosixDirectory& operator=(const PosixDirectory&) = delete;

  // A directory opened by `fd`, or the reason it cannot be read as one.
  static DirectoryOpening adopt(int fd) {
    if (fd < 0) {
      return DirectoryOpening{nullptr, failure_of(errno)};
    }
    // Memory that runs out here ends the run through the cleanup service.
    return DirectoryOpening{std::make_unique<PosixDirectory>(fd), OpenFailure::kNone};
  }

  SearchStep next(std::uint8_t mask, FindEntry& entry) override {
    if (blocks_ == nullptr) {
      blocks_.reset(new Block[kBufferSize / sizeof(Block)]);
    }
    if (rewind_) {
      if (::lseek(fd_, 0, SEEK_SET) < 0) {
        return read_failed();
      }
      rewind_ = false;
    }
    while (true) {
      if (position_ == length_) {
        if (at_end_) {
          return SearchStep::kEnd;
        }
        ssize_t count = ::getdents64(fd_, blocks_.get(), kBufferSize);
        if (count < 0) {
          return read_failed();
        }
        if (count == 0) {
          // The buffer still holds the last block read.
          at_end_ = true;
          whole_ = blocks_read_ <= 1;
          return SearchStep::kEnd;
        }
        ++blocks_read_;
        position_ = 0;
        length_ = static_cast<std::size_t>(count);
      }
      const char* bytes = reinterpret_cast<const char*>(blocks_.get()) + position_;
      const auto* found = reinterpret_cast<const struct dirent64*>(bytes);
      position_ += found->d_reclen;
      const char* name = found->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        continue;
      }
      switch (classify(name, found->d_type, mask, entry)) {
      case Match::kYes:
        return SearchStep::kFound;
      case Match::kNo:
        break;
      case Match::kFailed:
        return SearchStep::kError;
      }
    }
  }

  void restart() override {
    passed_over_subdirectory_ = false;
    // A directory that one block held whole is read again from the buffer,
    // as it was read the first time; any other is read again from the start
    // of this descriptor's directory.
    if (at_end_ && whole_) {
      position_ = 0;
      return;
    }
    rewind_ = true;
    position_ = length_ = 0;
    blocks_read_ = 0;
    at_end_ = false;
  }

  bool passed_over_subdirectory() const override { return passed_over_subdirectory_; }

  FileId id() const override {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 ? id_of(status) : FileId{};
  }

  DirectoryOpening open_subdirectory(std::string_view name) override {
    // A link is never followed into, so no link can make a walk loop.
    return adopt(::openat(fd_, std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }

private:
  enum class Match { kYes, kNo, kFailed };

  // A directory removed while it is read, or one whose later entries are
  // refused (as some of /proc are), has nothing more to give, like one that
  // could not be opened at all; the entries given so far stand. Any other
  // failure leaves entries unread that are there.
  SearchStep read_failed() {
    if (errno != ENOENT && errno != EACCES && errno != EPERM) {
      return SearchStep::kError;
    }
    at_end_ = true;
    whole_ = false;
    position_ = length_ = 0;
    return SearchStep::kEnd;
  }

  // Fills `entry` and tells whether it matches `mask`. One stat at most: the
  // kind of most entries comes with the name, and a stat is made only for a
  // file's details, which only the mask of every bit asks for, or for a kind
  // the name does not tell.
  Match classify(const char* name, unsigned char type, std::uint8_t mask, FindEntry& entry) {
    std::uint8_t attributes = name[0] == '.' ? kAttrHidden : 0;
    struct stat status {};
    bool have_status = false;
    int dir_fd = fd_;
    auto refused = [] { return passable(errno) ? Match::kNo : Match::kFailed; };

    if (type == DT_UNKNOWN) {
      if (::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return refused();
      }
      have_status = true;
      type = S_ISLNK(status.st_mode)   ? DT_LNK
             : S_ISDIR(status.st_mode) ? DT_DIR
             : S_ISREG(status.st_mode) ? DT_REG
                                       : DT_FIFO;
    }
    if (type == DT_LNK) {
      // A link is what it leads to; one that leads nowhere is a system entry.
      if (::fstatat(dir_fd, name, &status, 0) == 0) {
        attributes |= S_ISDIR(status.st_mode)   ? kAttrDirectory | kAttrSystem
                      : S_ISREG(status.st_mode) ? 0
                                                : kAttrSystem;
      } else if (failure_of(errno) == OpenFailure::kBroken) {
        return Match::kFailed;
      } else if (::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        attributes |= kAttrSystem;
      } else {
        return refused();
      }
      have_status = true;
    } else if (type == DT_DIR) {
      attributes |= kAttrDirectory;
    } else if (type != DT_REG) {
      attributes |= kAttrSystem;
    }

    if (!attributes_match(attributes, mask)) {
      passed_over_subdirectory_ = passed_over_subdirectory_ || matches_directory_search(attributes);
      return Match::kNo;
    }
    entry.name = name; // in the block buffer, which the next call reads into
    entry.attributes = attributes;
    if ((attributes & kAttrDirectory) != 0 || !gives_details(mask)) {
      entry.size = 0;
      entry.date = DosDate{};
      entry.time = 0;
      entry.id = FileId{};
      return Match::kYes;
    }
    if (!have_status && ::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return refused();
    }
    LocalStamp stamp = local_stamp(status);
    entry.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    entry.date = stamp.date;
    entry.time = stamp.time;
    entry.id = id_of(status);
    return Match::kYes;
  }

  static constexpr std::size_t kBufferSize = 4 * 1024;

  int fd_;
  std::unique_ptr<Block[]> blocks_; // taken at the first read
  std::size_t length_ = 0;          // bytes of the last block read
  std::size_t position_ = 0;        // of the next entry in it
  std::size_t blocks_read_ = 0;     // since the first entry
  bool rewind_ = false;             // the next read starts from the first entry
  bool at_end_ = false;
  bool passed_over_subdirectory_ = false;
  bool whole_ = false; // at the end, with every entry in the one block the buffer holds
};

class PosixFileSystem final : public FileSystem {
public:
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, status);
  }

  OutputOpening open_write(const std::string& path) override {
    // Made before the file is touched, so that running out of memory cannot
    // leave a file created or emptied.
    auto file = std::make_unique<PosixOutputFile>();
    if (!file->place().take(path)) {
      return OutputOpening{nullptr, failure_of(errno)};
    }
    // Not emptied on opening: a file that another run is writing must be
    // left as it is.
    int fd = ::openat(file->place().directory(), file->place().name(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      return OutputOpening{nullptr, failure_of(errno)};
    }
    if (posix::created_hook != nullptr) {
      posix::created_hook();
    }
    struct stat status {};
    OpenFailure failure = OpenFailure::kNone;
    if (::fstat(fd, &status) != 0) {
      failure = failure_of(errno);
    } else if (S_ISREG(status.st_mode)) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure = errno == EWOULDBLOCK ? OpenFailure::kInUse : failure_of(errno);
      } else {
        failure = take_open_file_lock(fd);
      }
      if (failure == OpenFailure::kNone && ::ftruncate(fd, 0) != 0) {
        failure = failure_of(errno);
      }
    }
    if (failure != OpenFailure::kNone) {
      ::close(fd);
      return OutputOpening{nullptr, failure};
    }
    file->adopt(fd, id_of(status), S_ISREG(status.st_mode));
    return OutputOpening{std::move(file), OpenFailure::kNone};
  }

  std::optional<FileId> standard_output_file() override {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
      return std::nullopt;
    }
    return id_of(status);
  }

  std::optional<std::string> current_directory() override {
    // Held so that a copy that runs out of memory does not leak it.
    std::unique_ptr<char, decltype(&std::free)> text(::getcwd(nullptr, 0), &std::free);
    if (text == nullptr) {
      // The system allocates the copy itself: one it could not allocate is
      // memory run out, which ends the run as any other allocation does,
      // and says nothing of the directory.
      if (errno == ENOMEM) {
        if (std::new_handler out_of_memory = std::get_new_handler()) {
          out_of_memory();
        }
      }
      return std::nullopt;
    }
    return std::string(text.get());
  }

  // Reached as a descriptor, whose name is then read from it: the current
  // directory is never changed, so no signal or failure can leave it changed
  // or find a path to remove relative to another one.
  DirectoryResolution resolve_directory(const std::string& path) override {
    int named = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (named < 0) {
      return DirectoryResolution{std::nullopt, reach_failure(errno), {}};
    }
    // Looking up "." in it asks for the search permission that entering it
    // would: a directory that cannot be entered cannot be reached.
    int place = ::openat(named, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int error = errno;
    ::close(named);
    if (place < 0) {
      return DirectoryResolution{std::nullopt, reach_failure(error), {}};
    }
    DirectoryResolution result{posix::directory_name(place), OpenFailure::kNone, {}};
    if (!result.path) {
      result.failure = OpenFailure::kUnavailable;
    } else {
      result.opened = PosixDirectory::adopt(::openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ::close(place);
    return result;
  }

  PathStyle style() const override {
    // The system's calls take PATH_MAX bytes with the terminating NUL; a
    // directory, a name or an extension is bounded only by the path.
    constexpr std::size_t kPath = PATH_MAX - 1;
    return {'/', false, {kPath, kNoLimit, kNoLimit, kNoLimit, kPath}};
  }

  DirectoryOpening open_directory(const std::string& path) override {
    return PosixDirectory::adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
};

} // namespace

FileSystem& host_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

} // namespace platform
