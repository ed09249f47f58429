#pragma once

// For the POSIX tests whose permissions must hold although they run with
// privileges: their child runs as nobody (ChildSetup::unprivileged).
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_testing {

// Whether a child of this process can become nobody, and then, when `path`
// is given, execute it, the directories that lead to it included.
inline bool nobody_can_run(const std::string& path = "") {
  pid_t pid = fork();
  if (pid == 0) {
    bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
    _exit(dropped && (path.empty() || access(path.c_str(), X_OK) == 0) ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct NobodysCopy {
  std::string path;    // the program nobody may run; empty when there is none
  std::string why_not; // then, why not
};

// The build directory may lie where nobody else may enter (a home directory
// of mode 0700), so nobody runs a copy of the program in `folder`, a folder
// of the test's own that everyone may enter.
inline NobodysCopy copy_for_nobody(const std::string& binary, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  if (!nobody_can_run()) {
    return {"", "running with privileges that cannot be given up here"};
  }
  fs::path copy = folder / fs::path(binary).filename();
  fs::copy_file(binary, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  if (!nobody_can_run(copy.string())) {
    return {"", "an unprivileged user may not run the program from " + copy.string()};
  }
  return {copy.string(), ""};
}

} // namespace platform_testing
