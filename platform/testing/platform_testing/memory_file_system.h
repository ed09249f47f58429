#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform_testing {

class MemoryTree;

// What a file added to a MemoryFileSystem holds and shows.
struct FileInfo {
  std::string data;
  platform::DosDate date;
  std::uint16_t time = 0;
  std::optional<std::uint64_t> size;                          // what a search shows, when it is not the size of `data`
  std::uint8_t attributes = 0;                                // hidden, system, volume label; never the directory bit
  std::size_t fail_read_after = static_cast<std::size_t>(-1); // bytes a reader gets before a read fails
};
// What a directory added to a MemoryFileSystem shows.
struct DirectoryInfo {
  std::uint8_t attributes = 0; // hidden, system; the directory bit is always set
  bool readable = true;        // false: it can be made current but not searched
  platform::DosDate date;
};

// A file system held in memory: a tree of directories, files and links
// written in the path style it is made with. In the POSIX style (the
// default) the tree lies below "/". With drives each drive has its own tree
// ("C:\" is there from the start and current) and its own current
// directory, which a path that names the drive but no root ("D:SUB") starts
// from, as on the old system; Windows keeps the same per-drive directories in
// its "=X:" environment entries. Names are kept in upper case there and found
// whatever the case they are asked for in. A
// directory's entries come in the order they were made, the order a search
// then gives them. Files opened for writing keep their bytes, to be read back
// after the run, and are locked while open, as the host locks them; they are
// discarded like the host's: emptied, and removed only where the name is the
// file itself.
//
// A file with the volume-label bit stands for a drive's label: a search
// gives it only under a mask that asks for every file (gives_details), as
// the old system's did, and a walk that lists files skips it itself (kAttrVolume).
//
// The attribute bits are the ones a test gives; nothing is derived from
// names, so each entry says which case of the host it stands for. A link
// shows what it leads to, as on the host: the directory and system bits for
// a directory, none for a file, the system bit alone when it leads nowhere.
// It is never opened as a subdirectory.
//
// It logs the calls that take a path or change a file, in order, as
// "operation argument" ("open_write out.csv", "write out.csv"); the calls made
// once per entry or per block (next, read) are left out. A test adds
// its own events to the same log with note(), so that what reached standard
// error shows among them.
class MemoryFileSystem final : public platform::FileSystem {
public:
  static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

  // An empty root, which is also the current directory.
  explicit MemoryFileSystem(const platform::PathStyle& style = platform::kPosixPathStyle);
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // The add_ calls take absolute paths and make missing parent directories
  // on the way; they throw std::invalid_argument where the tree does not allow
  // the entry. A file added again keeps its place and its id.
  platform::FileId add_file(const std::string& path, FileInfo info = {});
  void add_directory(const std::string& path, DirectoryInfo info = {});
  void add_link(const std::string& path, const std::string& target);

  // Changes to the tree while a run is under way, as another process makes
  // them. remove takes the entry `path` names (a directory with everything
  // in it; a link itself); rename moves it to `to`, at the end of the
  // directory it lands in. A directory that is open when it is removed or
  // renamed is still read through its search, as the host reads it: removed,
  // it gives no more entries.
  void remove(const std::string& path);
  void rename(const std::string& from, const std::string& to);
  // Runs `change` once, right after a subdirectory named `name` is next
  // opened by a search that stands in its parent.
  void on_open(const std::string& name, std::function<void()> change);

  // The directory the programs start in, which makes its drive current too;
  // none makes current_directory() fail, as when the directory was removed
  // under the process.
  void set_current_directory(const std::optional<std::string>& path);
  // The current directory of the drive `path` names, the current drive left as it is.
  void set_drive_directory(const std::string& path);
  // The absolute form of a drive's current directory; none when it cannot be read.
  std::optional<std::string> drive_directory(char drive) const;
  // Paths longer than this are refused by every call that takes one, and an
  // absolute form longer than this cannot be read back, as on the host; in
  // place of the style's path and current directory limits.
  void set_path_limit(std::size_t limit);
  // At most `count` files and directories open at once, as in a process
  // with that many descriptors left: one more fails as exhausted. Resolving a
  // directory takes one while it lasts, as the host's does.
  void limit_descriptors(std::size_t count);
  // Room for `bytes` more written bytes, over all files; a write that does not
  // fit is refused and fills the disk.
  void limit_output(std::size_t bytes);
  // Every close of an output file reports that data may have been lost.
  void fail_close();
  // Standard output writes into the regular file `id`; none: into no file.
  void set_standard_output_file(std::optional<platform::FileId> id);

  // The bytes of the file at `path`, and the id of what it leads to, links
  // followed; none when nothing is there.
  std::optional<std::string> contents(const std::string& path) const;
  std::optional<platform::FileId> id_of(const std::string& path) const;
  std::size_t open_descriptors() const;

  const std::vector<std::string>& call_log() const;
  void note(std::string event);

  std::unique_ptr<platform::InputFile> open_read(const std::string& path) override;
  platform::OutputOpening open_write(const std::string& path) override;
  std::optional<platform::FileId> standard_output_file() override;
  std::optional<std::string> current_directory() override;
  platform::DirectoryResolution resolve_directory(const std::string& path) override;
  platform::DirectoryOpening open_directory(const std::string& path) override;
  platform::PathStyle style() const override;

private:
  // Shared with every file and directory opened, which may outlive this.
  std::shared_ptr<MemoryTree> tree_;
  std::optional<platform::FileId> standard_output_;
};

} // namespace platform_testing
