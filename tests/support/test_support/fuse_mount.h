#pragma once

// A small FUSE file system served by a Python script (tests/support/
// failing_fs.py), mounted on a folder for as long as the object lives. Linux
// only: included by tests built for Linux alone. Where FUSE, Python's FUSE
// module or the right to mount is missing, it says why, so that the test can
// skip with the reason.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform_testing {

class FuseMount {
public:
  FuseMount() = default;
  ~FuseMount() { unmount(); }
  FuseMount(const FuseMount&) = delete;
  FuseMount& operator=(const FuseMount&) = delete;

  // Serves `script` on the folder `mount_point`, which must exist; empty
  // when it is mounted, otherwise why it cannot be here. Throws when it
  // could be but does not come up.
  std::string mount(const std::string& script, const std::filesystem::path& mount_point) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      return "no usable /dev/fuse on this machine";
    }
    std::string python = python_with_fuse();
    if (python.empty()) {
      return "no Python FUSE module (Debian: python3-fusepy)";
    }
    mount_point_ = mount_point;
    struct stat outside {};
    if (::stat(mount_point.parent_path().c_str(), &outside) != 0) {
      return "the folder of the mount point is missing";
    }
    server_ = ::fork();
    if (server_ < 0) {
      return "fork failed";
    }
    if (server_ == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(python.c_str(), python.c_str(), script.c_str(), mount_point.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Mounted once the mount point lies on another device.
    for (int tries = 0; tries < 100; ++tries) {
      struct stat inside {};
      if (::stat(mount_point.c_str(), &inside) == 0 && inside.st_dev != outside.st_dev) {
        return {};
      }
      int status = 0;
      if (::waitpid(server_, &status, WNOHANG) == server_) {
        server_ = -1;
        return "the FUSE file system could not be mounted here (no right to mount?)";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Where FUSE can be used, a mount that hangs is a fault, not a reason to skip.
    unmount();
    throw std::runtime_error("the FUSE file system did not come up within five seconds");
  }

  // Unmounts and ends the server; nothing when it is not mounted.
  void unmount() {
    if (server_ <= 0) {
      return;
    }
    if (::umount2(mount_point_.c_str(), MNT_DETACH) != 0) {
      for (const char* fusermount : {"/usr/bin/fusermount3", "/usr/bin/fusermount", "/bin/fusermount"}) {
        if (::access(fusermount, X_OK) == 0 && succeeds({fusermount, "-u", "-z", mount_point_.string()})) {
          break;
        }
      }
    }
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
    server_ = -1;
  }

private:
  // Runs `argv` with its standard streams on /dev/null; true when it exits with 0.
  static bool succeeds(const std::vector<std::string>& argv) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
        ::_exit(126);
      }
      std::vector<char*> args;
      args.reserve(argv.size() + 1);
      for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
      }
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The first interpreter that has a FUSE module, or "".
  static std::string python_with_fuse() {
    for (const char* python : {"/usr/bin/python3", "/usr/local/bin/python3"}) {
      if (::access(python, X_OK) == 0 &&
          succeeds({python, "-c", "try:\n import fusepy\nexcept ImportError:\n import fuse"})) {
        return python;
      }
    }
    return "";
  }

  std::filesystem::path mount_point_;
  pid_t server_ = -1;
};

} // namespace platform_testing
