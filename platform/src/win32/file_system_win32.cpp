// Windows side of file_system.h: the file system through the wide Win32 file calls, and
// the native calls that open a directory relative to another one's handle.
#include "platform/file_system.h"

#include "directory_form.h"
#include "handle_stream.h"
#include "unicode.h"

#include <winternl.h>

#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

using win32::narrow;
using win32::OwnedHandle;
using win32::widen;

FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// What a device or pipe is known by: volume serial numbers have 32 bits, so
// no file on any volume has this id, and nothing compares equal to it.
constexpr FileId kNoFile{~std::uint64_t{0}, ~std::uint64_t{0}};

struct LocalStamp {
  DosDate date;
  std::uint16_t time = 0;
};

// The date words follow the local time; years the word cannot hold are
// clamped by make_dos_date rather than refused as the system's own
// conversion refuses them.
LocalStamp local_stamp(const FILETIME& written) {
  FILETIME local{};
  SYSTEMTIME calendar{};
  if (::FileTimeToLocalFileTime(&written, &local) == 0 || ::FileTimeToSystemTime(&local, &calendar) == 0) {
    return LocalStamp{make_dos_date(1980, 1, 1), 0};
  }
  return LocalStamp{make_dos_date(calendar.wYear, calendar.wMonth, calendar.wDay),
                    make_dos_time(calendar.wHour, calendar.wMinute, calendar.wSecond)};
}

class Win32InputFile final : public InputFile {
public:
  Win32InputFile(OwnedHandle handle, LocalStamp stamp, FileId id)
      : handle_(std::move(handle)), stamp_(stamp), id_(id) {}

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    return win32::read_handle(handle_.get(), buffer, size);
  }
  DosDate date() const override { return stamp_.date; }
  FileId id() const override { return id_; }

private:
  OwnedHandle handle_;
  LocalStamp stamp_;
  FileId id_;
};

// A device has no last write; it shows the day it is read.
LocalStamp device_stamp() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  return local_stamp(now);
}

class Win32OutputFile final : public OutputFile {
public:
  // Made before the file is opened, so that a run that runs out of memory
  // never leaves a file behind that it holds no object for.
  Win32OutputFile() = default;
  // `disk`: a file, not a device or pipe. `name_is_file`: the name it was
  // opened by is the file itself, not a symbolic link or junction to it.
  void adopt(HANDLE handle, FileId id, bool disk, bool name_is_file) {
    handle_ = OwnedHandle(handle);
    id_ = id;
    disk_ = disk;
    name_is_file_ = name_is_file;
  }

  bool write(const char* data, std::size_t size) override {
    return handle_.valid() && !discarded_ && win32::write_handle(handle_.get(), data, size);
  }
  // A second handle outlives a close that fails and keeps the lock, which
  // lasts while any handle of the open file does.
  bool close() override {
    if (!handle_.valid()) {
      return true;
    }
    HANDLE spare = nullptr;
    HANDLE self = ::GetCurrentProcess();
    if (disk_ && ::DuplicateHandle(self, handle_.get(), self, &spare, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0) {
      spare = nullptr;
    }
    bool closed = handle_.reset();
    OwnedHandle kept(spare);
    if (!closed) {
      spare_ = std::move(kept);
    }
    return closed;
  }
  FileId id() const override { return id_; }

  // Through this run's own handle, so that nothing else is reached: the file
  // is emptied, and when its name is the file itself it is marked to go when
  // its last handle closes, through a handle opened again from this one, so
  // it is this file that goes and no other. A name that is a symbolic link
  // or junction is never removed; nor is a file that another program has
  // open without letting it be deleted, which is left empty.
  void discard() noexcept override {
    HANDLE handle = handle_.valid() ? handle_.get() : spare_.get();
    if (!disk_ || discarded_ || handle == INVALID_HANDLE_VALUE || handle == nullptr) {
      return;
    }
    discarded_ = true;
    FILE_END_OF_FILE_INFO empty{};
    ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &empty, sizeof empty);
    if (name_is_file_) {
      OwnedHandle deleting(::ReOpenFile(handle, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
      FILE_DISPOSITION_INFO remove{TRUE};
      if (deleting.valid()) {
        ::SetFileInformationByHandle(deleting.get(), FileDispositionInfo, &remove, sizeof remove);
      }
    }
  }

private:
  OwnedHandle handle_;
  OwnedHandle spare_; // after a close that failed: the lock's last handle
  FileId id_;
  bool disk_ = false;
  bool name_is_file_ = false;
  bool discarded_ = false;
};

// The identity of the file or directory at `path`, the name itself when it
// is a link, without opening it for reading or writing.
std::optional<BY_HANDLE_FILE_INFORMATION> information_of(const std::wstring& path) {
  OwnedHandle handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle.valid() || ::GetFileInformationByHandle(handle.get(), &info) == 0) {
    return std::nullopt;
  }
  return info;
}

// The `\\?\` form of the full path of `path`: the system takes such a path
// as it stands, so a name below it that ends in a dot or a space, or that is
// named like a device (CON, AUX, NUL.X), is that name and not another file
// or a device. `path` itself is read by the usual rules first, as typed.
std::optional<std::wstring> verbatim_form(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  while (true) {
    DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      return std::nullopt;
    }
    bool fits = length < full.size();
    full.resize(length);
    if (fits) {
      break;
    }
  }
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
    return full;
  }
  if (full.starts_with(L"\\\\")) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

OpenFailure failure_of(DWORD error) {
  switch (error) {
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
  case ERROR_TOO_MANY_OPEN_FILES:
    return OpenFailure::kExhausted;
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_INVALID_DRIVE:
  case ERROR_NOT_READY:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
  case ERROR_DIRECTORY:
  case ERROR_ACCESS_DENIED:
  case ERROR_FILENAME_EXCED_RANGE:
  case ERROR_CANT_ACCESS_FILE:
    return OpenFailure::kUnavailable;
  case ERROR_SHARING_VIOLATION:
  case ERROR_LOCK_VIOLATION:
    return OpenFailure::kInUse;
  default:
    return OpenFailure::kBroken;
  }
}

// A search that stops because the directory has gone or refuses the rest
// has nothing more to give, like one that could not be opened; the entries
// given so far stand. Any other failure leaves entries unread that are there.
bool ends_search(DWORD error) {
  return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_ACCESS_DENIED;
}

// The attribute bits are the file system's own, which the old system's bits
// match one for one (read-only, hidden, system, directory, archive).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

// The serial number of the volume that `handle` is on, as a file's own
// handle gives it. Windows reaches another volume only through a reparse
// point, which no walk enters, but Wine shows the folders of its other drives
// and the Linux side's other file systems as plain directories. Where the
// volume cannot be asked (Wine, once a directory above has been renamed),
// the directory is on its parent's, `parent`.
DWORD volume_serial(HANDLE handle, DWORD parent) {
  // With room for the volume's label, which follows the serial number.
  std::uint64_t room[(sizeof(FILE_FS_VOLUME_INFORMATION) + 64 * sizeof(wchar_t)) / sizeof(std::uint64_t) + 1] = {};
  IO_STATUS_BLOCK status_block{};
  NTSTATUS status = ::NtQueryVolumeInformationFile(handle, &status_block, room, sizeof room, FileFsVolumeInformation);
  if (status < 0) {
    return parent;
  }
  return reinterpret_cast<const FILE_FS_VOLUME_INFORMATION*>(room)->VolumeSerialNumber;
}

// A directory searched through its own handle, which it holds from its
// opening on: what is done to its path afterwards (a rename, another
// directory or a link put in its place) cannot change which directory is
// read, started over or entered. Its subdirectories are opened relative to
// the handle, never by a path.
class Win32Directory final : public Directory {
public:
  // `serial`: the serial number of the directory's volume, which its files'
  // ids hold.
  Win32Directory(OwnedHandle handle, DWORD serial)
      : handle_(std::move(handle)), serial_(serial), buffer_(std::make_unique<std::uint64_t[]>(kBufferWords)) {}

  // The directory open at `handle`, or why it cannot be searched. The first
  // entries are read at once, so that a directory that refuses to be listed
  // is known at its opening, as one that cannot be opened is.
  static DirectoryOpening adopt(OwnedHandle handle, DWORD serial) {
    auto directory = std::make_unique<Win32Directory>(std::move(handle), serial);
    DWORD error = directory->fill();
    if (error != ERROR_SUCCESS && error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) {
      return DirectoryOpening{nullptr, failure_of(error)};
    }
    return DirectoryOpening{std::move(directory), OpenFailure::kNone};
  }

  SearchStep next(std::uint8_t mask, FindEntry& entry) override {
    given_ = nullptr;
    while (true) {
      if (offset_ == kDrained) {
        if (state_ != State::kReading) {
          return state_ == State::kFailed ? SearchStep::kError : SearchStep::kEnd;
        }
        fill();
        continue;
      }
      const auto* found = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes() + offset_);
      offset_ = found->NextEntryOffset == 0 ? kDrained : offset_ + found->NextEntryOffset;
      std::wstring_view name = name_of(*found);
      if (name == L"." || name == L"..") {
        continue;
      }
      if (classify(*found, name, mask, entry)) {
        given_ = found;
        return SearchStep::kFound;
      }
    }
  }

  void restart() override {
    passed_over_subdirectory_ = false;
    restart_ = true;
    state_ = State::kReading;
    offset_ = kDrained;
    given_ = nullptr;
  }

  bool passed_over_subdirectory() const override { return passed_over_subdirectory_; }

  // The file index is asked of the handle alone, not through
  // GetFileInformationByHandle, which asks for the directory's name as well
  // and fails where that name is out of date (under Wine, once a directory
  // above it has been renamed). Both give the same number.
  FileId id() const override {
    IO_STATUS_BLOCK status_block{};
    FILE_INTERNAL_INFORMATION internal{};
    NTSTATUS status =
        ::NtQueryInformationFile(handle_.get(), &status_block, &internal, sizeof internal, FileInternalInformation);
    if (status < 0) {
      return FileId{};
    }
    return FileId{serial_, static_cast<std::uint64_t>(internal.IndexNumber.QuadPart)};
  }

  DirectoryOpening open_subdirectory(std::string_view name) override {
    std::wstring wide = widen(name);
    // Links and junctions are never entered, so none can make a walk loop or
    // lead out of the tree. The entry that the search just gave tells where
    // an opened handle cannot (Wine shows a link to a directory as a reparse
    // point in a search alone), and the opened handle tells for the
    // directory actually opened, whatever has taken the name since.
    if (given_ != nullptr && name_of(*given_) == wide && !plain_directory(given_->FileAttributes)) {
      return DirectoryOpening{nullptr, OpenFailure::kUnavailable};
    }
    constexpr std::size_t kLongestName = 0xFFFF / sizeof(wchar_t);
    if (wide.empty() || wide.size() > kLongestName) {
      return DirectoryOpening{nullptr, OpenFailure::kUnavailable};
    }
    UNICODE_STRING object_name{};
    object_name.Buffer = wide.data();
    object_name.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    object_name.MaximumLength = object_name.Length;
    // Without OBJ_CASE_INSENSITIVE: the name is the one the search gave, so
    // it opens that entry and not another that differs from it in case alone.
    OBJECT_ATTRIBUTES object{};
    object.Length = sizeof object;
    object.RootDirectory = handle_.get();
    object.ObjectName = &object_name;
    IO_STATUS_BLOCK status_block{};
    HANDLE opened = nullptr;
    NTSTATUS status = ::NtOpenFile(&opened, FILE_LIST_DIRECTORY | SYNCHRONIZE, &object, &status_block,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT |
                                       FILE_OPEN_FOR_BACKUP_INTENT);
    if (status < 0) {
      return DirectoryOpening{nullptr, failure_of(::RtlNtStatusToDosError(status))};
    }
    OwnedHandle handle(opened);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag) == 0) {
      return DirectoryOpening{nullptr, failure_of(::GetLastError())};
    }
    if (!plain_directory(tag.FileAttributes)) {
      return DirectoryOpening{nullptr, OpenFailure::kUnavailable};
    }
    DWORD serial = volume_serial(handle.get(), serial_);
    return adopt(std::move(handle), serial);
  }

private:
  enum class State { kReading, kEnded, kFailed };

  // Room for a few dozen entries of usual names a read, and for several of
  // the longest name; a walk holds one for each level it is in.
  static constexpr std::size_t kBufferBytes = 4096;
  static constexpr std::size_t kBufferWords = kBufferBytes / sizeof(std::uint64_t);
  static constexpr std::size_t kDrained = ~std::size_t{0};

  static bool plain_directory(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  }

  static std::wstring_view name_of(const FILE_ID_BOTH_DIR_INFO& found) {
    return {static_cast<const wchar_t*>(found.FileName), found.FileNameLength / sizeof(wchar_t)};
  }

  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(buffer_.get()); }

  // Reads the next entries into the buffer, from the first one after a
  // restart; the error that ended the search, if it ended.
  DWORD fill() {
    FILE_INFO_BY_HANDLE_CLASS kind = restart_ ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (::GetFileInformationByHandleEx(handle_.get(), kind, buffer_.get(), kBufferBytes) == 0) {
      DWORD error = ::GetLastError();
      state_ = ends_search(error) ? State::kEnded : State::kFailed;
      return error;
    }
    restart_ = false;
    offset_ = 0;
    return ERROR_SUCCESS;
  }

  bool classify(const FILE_ID_BOTH_DIR_INFO& found, std::wstring_view name, std::uint8_t mask, FindEntry& entry) {
    auto attributes = static_cast<std::uint8_t>(found.FileAttributes & kKeptAttributes);
    if (!attributes_match(attributes, mask)) {
      passed_over_subdirectory_ = passed_over_subdirectory_ || matches_directory_search(attributes);
      return false;
    }
    given_name_ = narrow(name);
    entry.name = given_name_;
    entry.attributes = attributes;
    if ((attributes & kAttrDirectory) != 0 || !gives_details(mask)) {
      entry.size = 0;
      entry.date = DosDate{};
      entry.time = 0;
      entry.id = FileId{};
      return true;
    }
    FILETIME written{static_cast<DWORD>(found.LastWriteTime.LowPart), static_cast<DWORD>(found.LastWriteTime.HighPart)};
    LocalStamp stamp = local_stamp(written);
    entry.size = static_cast<std::uint64_t>(found.EndOfFile.QuadPart);
    entry.date = stamp.date;
    entry.time = stamp.time;
    // The entry's file id is the file index that the file's own handle
    // gives, so no file is opened to be known.
    entry.id = FileId{serial_, static_cast<std::uint64_t>(found.FileId.QuadPart)};
    return true;
  }

  OwnedHandle handle_;
  DWORD serial_;
  std::unique_ptr<std::uint64_t[]> buffer_;      // in 64-bit words, so that every entry's fields are aligned
  std::size_t offset_ = kDrained;                // of the next entry in the buffer
  const FILE_ID_BOTH_DIR_INFO* given_ = nullptr; // the entry next() gave last, while the buffer holds it
  std::string given_name_;                       // its name, as next() handed it out
  bool passed_over_subdirectory_ = false;
  State state_ = State::kReading;
  bool restart_ = false; // the next read starts from the first entry
};

// Opens a regular file for this run alone: it is locked, not waiting, before
// it is emptied, so a file that another run is writing is left as it was. The
// handle shares writing, so that the lock and not the sharing decides, and
// deleting, so that a failed run can remove the file while it still holds it.
OutputOpening open_locked(const std::wstring& path) {
  auto file = std::make_unique<Win32OutputFile>();
  OwnedHandle handle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    return OutputOpening{nullptr, failure_of(::GetLastError())};
  }
  // A device (NUL, CON, COM1) or pipe is written as it is, by any number of
  // runs: it has no file information to ask for, no lock and no delete.
  if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    file->adopt(handle.release(), kNoFile, false, false);
    return OutputOpening{std::move(file), OpenFailure::kNone};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle.get(), &info) == 0) {
    return OutputOpening{nullptr, failure_of(::GetLastError())};
  }
  OVERLAPPED whole{};
  if (::LockFileEx(handle.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) ==
      0) {
    DWORD error = ::GetLastError();
    return OutputOpening{nullptr, error == ERROR_LOCK_VIOLATION ? OpenFailure::kInUse : failure_of(error)};
  }
  if (::SetEndOfFile(handle.get()) == 0) {
    return OutputOpening{nullptr, failure_of(::GetLastError())};
  }
  // Whether the name is the file itself is settled now, so that the
  // discard, which may run in a console event, needs no path.
  std::optional<BY_HANDLE_FILE_INFORMATION> named = information_of(path);
  bool name_is_file =
      named && (named->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && id_of(*named) == id_of(info);
  // The lock goes with the handle, when the file is closed.
  file->adopt(handle.release(), id_of(info), true, name_is_file);
  return OutputOpening{std::move(file), OpenFailure::kNone};
}

class Win32FileSystem final : public FileSystem {
public:
  std::unique_ptr<InputFile> open_read(const std::string& path) override {
    OwnedHandle handle(::CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      return nullptr;
    }
    // A device (NUL, CON, COM1) or pipe is read as it is: it has no file
    // information to ask for.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
      return std::make_unique<Win32InputFile>(std::move(handle), device_stamp(), kNoFile);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.get(), &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return nullptr;
    }
    return std::make_unique<Win32InputFile>(std::move(handle), local_stamp(info.ftLastWriteTime), id_of(info));
  }

  OutputOpening open_write(const std::string& path) override { return open_locked(widen(path)); }

  std::optional<FileId> standard_output_file() override {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (out == INVALID_HANDLE_VALUE || out == nullptr || ::GetFileType(out) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(out, &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::nullopt;
    }
    return id_of(info);
  }

  std::optional<std::string> current_directory() override { return win32::current_directory_form(); }

  // Reached by its name alone: no drive's current directory changes, so
  // every one of them is as it was on every way out of a run.
  DirectoryResolution resolve_directory(const std::string& path) override {
    std::optional<std::string> form = win32::directory_form(widen(path));
    if (!form) {
      return DirectoryResolution{std::nullopt, failure_of(::GetLastError()), {}};
    }
    DirectoryOpening opened = open_directory(*form);
    return DirectoryResolution{std::move(form), OpenFailure::kNone, std::move(opened)};
  }

  // Without the long-path form, the system's calls take paths shorter than
  // MAX_PATH; a directory, a name or an extension is bounded only by the path.
  PathStyle style() const override {
    constexpr std::size_t kPath = MAX_PATH - 1;
    return {'\\', true, {kPath, kNoLimit, kNoLimit, kNoLimit, kPath}};
  }

  // The directory is opened by the `\\?\` form of its full path and every
  // one below it relative to its parent's handle, each name as the file
  // system holds it. A link or junction given as the directory is followed.
  DirectoryOpening open_directory(const std::string& path) override {
    std::optional<std::wstring> verbatim = verbatim_form(widen(path));
    if (!verbatim) {
      return DirectoryOpening{nullptr, failure_of(::GetLastError())};
    }
    OwnedHandle handle(::CreateFileW(verbatim->c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid()) {
      return DirectoryOpening{nullptr, failure_of(::GetLastError())};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle.get(), &info) == 0) {
      return DirectoryOpening{nullptr, failure_of(::GetLastError())};
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return DirectoryOpening{nullptr, OpenFailure::kUnavailable};
    }
    return Win32Directory::adopt(std::move(handle), info.dwVolumeSerialNumber);
  }
};

} // namespace

FileSystem& host_file_system() {
  static Win32FileSystem file_system;
  return file_system;
}

} // namespace platform
