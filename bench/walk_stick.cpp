// The yardstick of the treelist benchmark: the least a lister of the same
// records does on Linux. One read of each directory with getdents64, a stat
// for each file, the names of its subdirectories kept to enter after its
// files, the records formatted by hand into a 64 KiB buffer.
//
// Usage: walk_stick OUTPUT ROOT (ROOT ending in "/")
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Collects the records and writes them out in large blocks. `fd` has to be set before the first
// flush, and whatever put() leaves below a full buffer stays there until someone calls flush().
struct Output {
  int fd = -1;
  char buffer[64 * 1024];
  std::size_t used = 0;

  void flush() {
    // write() may take fewer bytes than offered, so each pass goes on from `done`.
    for (std::size_t done = 0; done < used;) {
      ssize_t written = ::write(fd, buffer + done, used - done);
      // Zero counts as failure too, otherwise the loop could spin without progress. The process
      // ends here, so callers have no result to check.
      if (written <= 0) {
        std::perror("write");
        std::_Exit(1);
      }
      done += static_cast<std::size_t>(written);
    }
    used = 0;
  }
  void put(char c) {
    if (used == sizeof buffer) {
      flush();
    }
    buffer[used++] = c;
  }
};

Output out;

void two_digits(int value) {
  // The `% 10` drops the hundreds, which record() relies on for years: 124 comes out as "24".
  out.put(static_cast<char>('0' + value / 10 % 10));
  out.put(static_cast<char>('0' + value % 10));
}

void record(const std::string& relative, const char* name, const struct stat& status) {
  // The search starts at the second character, so a leading dot belongs to the name: ".profile"
  // has no extension, while "a.tar.gz" splits into "A" and "tar.gz".
  const char* dot = name[0] != '\0' ? std::strchr(name + 1, '.') : nullptr;
  std::size_t name_length = dot != nullptr ? static_cast<std::size_t>(dot - name) : std::strlen(name);
  out.put(',');
  out.put('"');
  for (char c : relative) {
    out.put(c);
  }
  out.put('"');
  out.put(',');
  out.put('"');
  for (std::size_t i = 0; i < name_length; ++i) {
    out.put(static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                     : std::tolower(static_cast<unsigned char>(name[i]))));
  }
  out.put('"');
  out.put(',');
  out.put('"');
  if (dot != nullptr) {
    for (const char* c = dot + 1; *c != '\0'; ++c) {
      out.put(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    }
  }
  out.put('"');
  out.put(',');
  std::tm local{};
  time_t seconds = status.st_mtim.tv_sec;
  localtime_r(&seconds, &local);
  two_digits(local.tm_mon + 1);
  out.put('/');
  two_digits(local.tm_mday);
  out.put('/');
  // tm_year counts from 1900: 1993 gives "93", while 2024 is 124 and gives "1" followed by "24".
  if (local.tm_year >= 100) {
    out.put(static_cast<char>('0' + local.tm_year / 100));
  }
  two_digits(local.tm_year);
  out.put(',');
  char digits[24];
  int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(status.st_size));
  for (int i = 0; i < length; ++i) {
    out.put(digits[i]);
  }
  out.put('\r');
  out.put('\n');
}

// Mirrors the record layout that the getdents64 system call fills in, so the order and types of
// the fields must stay.
struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

void walk(int fd, const std::string& relative) {
  // All levels of the recursion share this block. A deeper walk overwrites it, so names are copied
  // into strings and entered only after the reading loop ends.
  static char block[32 * 1024];
  std::vector<std::string> subdirectories;
  while (true) {
    long count = ::syscall(SYS_getdents64, fd, block, sizeof block);
    if (count <= 0) {
      break;
    }
    for (long at = 0; at < count;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(block + at);
      // Entries vary in length; stepping ahead here lets each `continue` below move on.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        continue;
      }
      if (entry->d_type == DT_DIR) {
        if (name[0] != '.') {
          subdirectories.emplace_back(name);
        }
        continue;
      }
      struct stat status {};
      // Symbolic links are not followed, so they fail the regular file test and get no record.
      if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
        record(relative, name, status);
      }
    }
  }
  for (const std::string& name : subdirectories) {
    int below = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (below >= 0) {
      // The prefix keeps its final slash: "a/" and "b" give "a/b/".
      walk(below, relative + name + "/");
      ::close(below);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: walk_stick OUTPUT ROOT\n", stderr);
    return 2;
  }
  out.fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int root = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (out.fd < 0 || root < 0) {
    std::perror("open");
    return 1;
  }
  walk(root, "");
  out.flush();
  return ::close(out.fd) == 0 ? 0 : 1;
}
