#include "platform/file_system.h"

#include "fd_stream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
  PosixInputFile(int fd, const struct stat& status) : fd_(fd), date_(local_stamp(status).date) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override { return posix::read_fd(fd_, buffer, size); }
  DosDate date() const override { return date_; }

private:
  int fd_;
  DosDate date_;
};

class PosixOutputFile final : public OutputFile {
public:
  PosixOutputFile(int fd, FileId id) : fd_(fd), id_(id) {}
  ~PosixOutputFile() override { close(); }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  bool write(const char* data, std::size_t size) override { return fd_ >= 0 && posix::write_fd(fd_, data, size); }
  bool close() override {
    if (fd_ < 0) {
      return true;
    }
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }
  FileId id() const override { return id_; }

private:
  int fd_;
  FileId id_;
};

OpenFailure failure_of(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM ? OpenFailure::kExhausted : OpenFailure::kUnavailable;
}

// A directory read with getdents64 into a buffer of its own: one read takes
// a whole directory of ordinary size, and a rewind of a directory that the
// buffer held whole costs no read at all, so the two passes of a walk read
// each directory once.
class PosixDirectory final : public Directory {
public:
  explicit PosixDirectory(int fd) : fd_(fd), buffer_(new Block[kBufferSize / sizeof(Block)]) {}
  ~PosixDirectory() override { ::close(fd_); }
  PosixDirectory(const PosixDirectory&) = delete;
  PosixDirectory& operator=(const PosixDirectory&) = delete;

  // A directory opened by `fd`, or the reason it cannot be read as one.
  static DirectoryOpening adopt(int fd) {
    if (fd < 0) {
      return DirectoryOpening{nullptr, failure_of(errno)};
    }
    return DirectoryOpening{std::make_unique<PosixDirectory>(fd), OpenFailure::kNone};
  }

  void rewind() override {
    position_ = 0;
    if (reads_ <= 1 && at_end_) {
      return; // the buffer still holds every entry
    }
    ::lseek(fd_, 0, SEEK_SET);
    length_ = 0;
    reads_ = 0;
    at_end_ = false;
  }

  SearchStep next(std::uint8_t mask, EntryDetail detail, FindEntry& entry) override {
    while (true) {
      if (position_ == length_) {
        if (at_end_) {
          return SearchStep::kEnd;
        }
        ssize_t count = ::getdents64(fd_, buffer_.get(), kBufferSize);
        if (count < 0) {
          return SearchStep::kError;
        }
        if (count == 0) {
          // The last block read stays in the buffer for a rewind.
          at_end_ = true;
          position_ = length_;
          return SearchStep::kEnd;
        }
        ++reads_;
        length_ = static_cast<std::size_t>(count);
        position_ = 0;
      }
      const char* bytes = reinterpret_cast<const char*>(buffer_.get()) + position_;
      const auto* found = reinterpret_cast<const struct dirent64*>(bytes);
      position_ += found->d_reclen;
      const char* name = found->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        continue;
      }
      if (classify(name, found->d_type, mask, detail, entry)) {
        return SearchStep::kFound;
      }
    }
  }

  DirectoryOpening open_subdirectory(const std::string& name) override {
    // A link is never followed into, so no link can make a walk loop.
    return adopt(::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }

private:
  // Entries lie at 8-byte boundaries of the buffer.
  struct alignas(8) Block {
    char bytes[8];
  };
  static constexpr std::size_t kBufferSize = 32 * 1024;

  // Fills `entry` and tells whether it matches `mask`. One stat at most: the
  // kind of most entries comes with the name, and a stat is made only for the
  // details asked for or for a kind the name does not tell.
  bool classify(const char* name, unsigned char type, std::uint8_t mask, EntryDetail detail, FindEntry& entry) const {
    std::uint8_t attributes = name[0] == '.' ? kAttrHidden : 0;
    struct stat status {};
    bool have_status = false;
    int dir_fd = fd_;

    if (type == DT_UNKNOWN) {
      if (::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false; // gone since the directory was read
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
      } else if (::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        attributes |= kAttrSystem;
      } else {
        return false;
      }
      have_status = true;
    } else if (type == DT_DIR) {
      attributes |= kAttrDirectory;
    } else if (type != DT_REG) {
      attributes |= kAttrSystem;
    }

    if (!attributes_match(attributes, mask)) {
      return false;
    }
    entry.name.assign(name);
    entry.attributes = attributes;
    if (detail == EntryDetail::kNameAndAttributes ||
        (detail == EntryDetail::kFullForFiles && (attributes & kAttrDirectory) != 0)) {
      entry.size = 0;
      entry.date = DosDate{};
      entry.time = 0;
      entry.id = FileId{};
      return true;
    }
    if (!have_status && ::fstatat(dir_fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return false;
    }
    LocalStamp stamp = local_stamp(status);
    entry.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    entry.date = stamp.date;
    entry.time = stamp.time;
    entry.id = id_of(status);
    return true;
  }

  int fd_;
  std::unique_ptr<Block[]> buffer_;
  std::size_t length_ = 0;   // bytes of the last block read
  std::size_t position_ = 0; // of the next entry in the buffer
  int reads_ = 0;            // blocks read since the start of the search
  bool at_end_ = false;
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

  std::unique_ptr<OutputFile> open_write(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixOutputFile>(fd, id_of(status));
  }

  std::optional<std::string> current_directory() override {
    char* text = ::getcwd(nullptr, 0);
    if (text == nullptr) {
      return std::nullopt;
    }
    std::string result(text);
    std::free(text);
    return result;
  }

  std::optional<std::string> resolve_directory(const std::string& path) override {
    int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
      return std::nullopt;
    }
    std::optional<std::string> result;
    if (::chdir(path.c_str()) == 0) {
      result = current_directory();
      if (::fchdir(here) != 0) {
        result.reset(); // stranded elsewhere: no result may be trusted
      }
    }
    ::close(here);
    return result;
  }

  bool delete_file(const std::string& path, const FileId& id) override {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !(id_of(status) == id)) {
      return false;
    }
    return ::unlink(path.c_str()) == 0;
  }

  std::size_t path_limit() const override { return PATH_MAX - 1; }

  std::unique_ptr<Directory> open_directory(const std::string& path) override {
    return PosixDirectory::adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)).directory;
  }
};

} // namespace

FileSystem& host_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

} // namespace platform
