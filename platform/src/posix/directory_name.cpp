// Linux: the absolute path of an open directory, from its descriptor.
#include "directory_name.h"

#include "descriptor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name under which `parent` holds the file `child`; none when no entry
// of it is that file (the child was moved or removed).
std::optional<std::string> name_in(int parent, const struct stat& child) {
  int listed = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return std::nullopt;
  }
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const struct dirent* entry = ::readdir(entries)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
      continue;
    }
    struct stat status {};
    if (::fstatat(::dirfd(entries), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && same_file(status, child)) {
      found = name;
      break;
    }
  }
  ::closedir(entries);
  return found;
}

} // namespace

std::optional<std::string> directory_name_walking_up(int fd) {
  Descriptor current(::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path;
  while (current.get() >= 0) {
    struct stat here {};
    Descriptor parent(::openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (parent.get() < 0 || ::fstat(current.get(), &here) != 0 || ::fstat(parent.get(), &above) != 0) {
      return std::nullopt;
    }
    if (same_file(here, above)) {
      return path.empty() ? std::string("/") : path;
    }
    std::optional<std::string> name = name_in(parent.get(), here);
    if (!name) {
      return std::nullopt;
    }
    path.insert(0, "/" + *name);
    current.reset(::dup(parent.get()));
  }
  return std::nullopt;
}

std::optional<std::string> directory_name(int fd) {
  char link[32];
  char target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = ::readlink(link, target, sizeof target);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof target && target[0] == '/') {
    target[length] = '\0';
    // A directory removed since shows as "<path> (deleted)", which names
    // nothing; the link is taken only where its path leads to the directory.
    struct stat named {};
    struct stat open {};
    if (::stat(target, &named) == 0 && ::fstat(fd, &open) == 0 && same_file(named, open)) {
      return std::string(target, static_cast<std::size_t>(length));
    }
  }
  return directory_name_walking_up(fd);
}

} // namespace platform::posix
