#include "test_support/deep_tree_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform_testing {

bool make_chain(const std::filesystem::path& top, int depth, const std::string& name, std::time_t when) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    return false;
  }
  for (int i = 0; i < depth; ++i) {
    int inner = ::mkdirat(fd, name.c_str(), 0755) == 0 ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY) : -1;
    ::close(fd);
    if (inner < 0) {
      return false;
    }
    fd = inner;
  }
  int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644);
  timespec times[2] = {{when, 0}, {when, 0}};
  bool made = file >= 0 && ::utimensat(fd, "bottom.txt", times, 0) == 0;
  if (file >= 0) {
    ::close(file);
  }
  ::close(fd);
  return made;
}

} // namespace platform_testing
