#include "platform_testing/bytes.h"
#include "test_support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_testing {

namespace {

std::string temporary_file() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/child_out_XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return {};
  }
  ::close(fd);
  return pattern;
}

std::vector<char*> pointers(const std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (const std::string& text : texts) {
    result.push_back(const_cast<char*>(text.c_str()));
  }
  result.push_back(nullptr);
  return result;
}

// Between fork and exec only calls that are safe there: everything the
// child needs is built before the fork.
[[noreturn]] void become_child(const ChildSetup& setup, char* const* argv, char* const* envp, const char* out_path,
                               int out_pipe, int err_fd) {
  if (setup.new_session || !setup.controlling_terminal.empty()) {
    ::setsid();
  }
  if (!setup.controlling_terminal.empty()) {
    int terminal = ::open(setup.controlling_terminal.c_str(), O_RDWR | O_NONBLOCK);
    if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
      ::_exit(kNoTerminal);
    }
    ::close(terminal);
  }
  int in = ::open("/dev/null", O_RDONLY);
  int out = out_pipe >= 0 ? out_pipe
                          : ::open(out_path, O_WRONLY | O_CREAT | (setup.append_output ? O_APPEND : O_TRUNC), 0644);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err_fd, 2) < 0) {
    ::_exit(kChildNotStarted);
  }
  ::close_range(3, ~0U, 0);
  constexpr gid_t kNobody = 65534;
  if (setup.unprivileged && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
    ::_exit(kChildNotStarted);
  }
  if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) {
    ::_exit(kChildNotStarted);
  }
  for (const std::string& step : setup.descent) {
    if (::chdir(step.c_str()) != 0) {
      ::_exit(kChildNotStarted);
    }
  }
  if (setup.remove_start_directory && ::rmdir(setup.directory.c_str()) != 0) {
    ::_exit(kChildNotStarted);
  }
  auto limit = [](int resource, std::optional<std::uint64_t> value) {
    rlimit bound{value.value_or(RLIM_INFINITY), value.value_or(RLIM_INFINITY)};
    if (value && ::setrlimit(resource, &bound) != 0) {
      ::_exit(kChildNotStarted);
    }
  };
  limit(RLIMIT_FSIZE, setup.file_size_limit);
  limit(RLIMIT_NOFILE, setup.descriptor_limit);
  limit(RLIMIT_AS, setup.memory_limit);
  // The signals are left to their default actions, as a shell leaves them,
  // so that a program that needs another sets it itself; the alarm outlives
  // the exec.
  for (int number : {SIGXFSZ, SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
    std::signal(number, SIG_DFL);
  }
  ::alarm(setup.time_limit_seconds);
  ::execve(setup.program.c_str(), argv, envp);
  ::_exit(kChildNotStarted);
}

} // namespace

std::vector<std::string> own_environment_with(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    if (!changes.contains(text.substr(0, text.find('=')))) {
      entries.push_back(std::move(text));
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

ChildOutcome run_child(const ChildSetup& setup) {
  std::vector<std::string> words{setup.program};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv = pointers(words);
  std::vector<char*> envp = pointers(setup.environment);

  ChildOutcome outcome;
  std::string out_path = setup.output_path.empty() ? temporary_file() : setup.output_path;
  int err_pipe[2];
  int out_pipe[2] = {-1, -1};
  if (out_path.empty() || ::pipe(err_pipe) != 0 || (setup.out_to_closed_pipe && ::pipe(out_pipe) != 0)) {
    outcome.exit_code = kChildNotStarted;
    outcome.failure = "no file for standard output, or no pipe for standard error";
    return outcome;
  }
  // The readers are gone before the child starts.
  if (setup.out_to_closed_pipe) {
    ::close(out_pipe[0]);
  }
  if (setup.err_to_closed_pipe) {
    ::close(err_pipe[0]);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!setup.err_to_closed_pipe) {
      ::close(err_pipe[0]);
    }
    become_child(setup, argv.data(), envp.data(), out_path.c_str(), out_pipe[1], err_pipe[1]);
  }
  ::close(err_pipe[1]);
  if (out_pipe[1] >= 0) {
    ::close(out_pipe[1]);
  }
  if (pid > 0 && setup.while_running) {
    setup.while_running(static_cast<int>(pid));
  }
  char block[4096];
  ssize_t count = 0;
  while (!setup.err_to_closed_pipe && (count = ::read(err_pipe[0], block, sizeof block)) != 0) {
    if (count < 0 && errno != EINTR) {
      break;
    }
    if (count > 0) {
      outcome.err.append(block, static_cast<std::size_t>(count));
    }
  }
  if (!setup.err_to_closed_pipe) {
    ::close(err_pipe[0]);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) {
      outcome.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
      outcome.timed_out = outcome.signal == SIGALRM;
    }
  }
  if (pid < 0) {
    outcome.exit_code = kChildNotStarted;
    outcome.failure = "fork failed";
  } else if (outcome.exit_code == kChildNotStarted) {
    outcome.failure = "could not be set up or started";
  }
  if (setup.output_path.empty()) {
    outcome.out = read_file(out_path);
    ::unlink(out_path.c_str());
  }
  return outcome;
}

} // namespace platform_testing
