/*
 * Runs a program to its end as a child process and hands back its exit code and what it wrote.
 * Argument and environment arrays are built first, then the process forks; the child sets up its
 * session, streams and directory and execs, while the parent waits on a pipe that tells a failed
 * start from a run. Output goes through files rather than pipes, so a child that writes a lot
 * never blocks on its parent.
 */
#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_testing {

namespace {

// mkstemp writes the chosen name over the X's and creates the file, so the name stays taken after
// the close. Empty on failure, which run_child checks.
std::string temporary_file() {
  std::string pattern = (std::getenv("TMPDIR") != nullptr ? std::string(std::getenv("TMPDIR")) : "/tmp");
  pattern += "/child_process_XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return {};
  }
  ::close(fd);
  return pattern;
}

std::vector<std::string> child_environment(const Launch& launch) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    // Both changed and removed names are dropped here; only those with a value are added back
    // below, so no name appears twice.
    if (!launch.environment.contains(text.substr(0, text.find('=')))) {
      entries.push_back(std::move(text));
    }
  }
  for (const auto& [name, value] : launch.environment) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged. The null at the end
// is how execve finds the array's end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) {
    result.push_back(text.data());
  }
  result.push_back(nullptr);
  return result;
}

// Between fork and exec only calls that are safe there: everything the
// child needs is built before the fork.
[[noreturn]] void become_child(const Launch& launch, const char* program, char* const* argv, char* const* envp,
                               const char* out_path, const char* err_path, int report) {
  // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY.
  if (launch.new_session || !launch.controlling_terminal.empty()) {
    ::setsid();
  }
  if (!launch.controlling_terminal.empty()) {
    int terminal = ::open(launch.controlling_terminal.c_str(), O_RDWR | O_NONBLOCK);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
      ::_exit(kNoTerminal);
    }
    ::close(terminal);
  }
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // No O_CREAT: temporary_file already made this one, while the output path may be a new name from
  // the caller.
  int err = ::open(err_path, O_WRONLY | O_TRUNC);
  bool ready = in >= 0 && out >= 0 && err >= 0 && ::dup2(in, 0) >= 0 && ::dup2(out, 1) >= 0 && ::dup2(err, 2) >= 0;
  if (ready && (launch.directory.empty() || ::chdir(launch.directory.c_str()) == 0)) {
    ::execve(program, argv, envp);
  }
  // The parent learns why from the error number on the pipe.
  int error = errno;
  ssize_t ignored = ::write(report, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

} // namespace

ChildResult run_child(const std::string& program, const Launch& launch) {
  ChildResult result;
  std::string out_path = launch.output_path.empty() ? temporary_file() : launch.output_path;
  std::string err_path = temporary_file();
  std::vector<std::string> words{program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv = pointers(words);
  std::vector<std::string> environment = child_environment(launch);
  std::vector<char*> envp = pointers(environment);

  int report[2] = {-1, -1};
  if (out_path.empty() || err_path.empty() || ::pipe2(report, O_CLOEXEC) != 0) {
    result.failure = "no temporary files or pipe";
    return result;
  }
  pid_t child = ::fork();
  if (child == 0) {
    become_child(launch, program.c_str(), argv.data(), envp.data(), out_path.c_str(), err_path.c_str(), report[1]);
  }
  ::close(report[1]);
  int error = 0;
  // A successful exec closes the child's O_CLOEXEC end, so the read gets 0 bytes; a full int means
  // the start failed. The parent's own write end must be closed first, or the read would never
  // end.
  bool failed_exec = child > 0 && ::read(report[0], &error, sizeof error) == sizeof error;
  ::close(report[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    // A child ended by signal 9 gives 128 + 9 = 137, as a shell reports it.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.started = child > 0 && !failed_exec;
  if (!result.started) {
    result.failure = child < 0 ? "fork failed" : std::string("cannot start: ") + std::strerror(error);
  }
  // With an output path from the caller, `out` stays empty and the file is kept.
  if (launch.output_path.empty()) {
    result.out = read_file(out_path);
    ::unlink(out_path.c_str());
  }
  result.err = read_file(err_path);
  ::unlink(err_path.c_str());
  return result;
}

} // namespace platform_testing
