#pragma once

// A built program run as a child process with limits set before it starts:
// the largest file it may write and the time it may take.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform_testing {

struct ChildSetup {
  std::string program;
  std::vector<std::string> arguments;
  std::vector<std::string> environment{"TZ=UTC"}; // the child's whole environment
  std::string directory;                          // where it starts; empty: here
  std::string output_path;                        // its standard output, a file created or emptied
  std::optional<rlim_t> file_size_limit;          // the bytes any file it writes may grow to
  unsigned time_limit_seconds = 20;               // then it is ended by SIGALRM
};

struct ChildOutcome {
  std::string err;    // standard error, through a pipe, so no file limit touches it
  int exit_code = -1; // -1 when the child was ended by a signal
  int signal = 0;
};

// The exit code of a child that could not be set up.
inline constexpr int kChildNotStarted = 127;

inline ChildOutcome run_child(const ChildSetup& setup) {
  std::vector<std::string> words{setup.program};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(setup.environment.size() + 1);
  for (const std::string& entry : setup.environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);

  ChildOutcome outcome;
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) {
    return outcome;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(err_pipe[0]);
    int in = ::open("/dev/null", O_RDONLY);
    int out =
        ::open(setup.output_path.empty() ? "/dev/null" : setup.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err_pipe[1], 2) < 0) {
      ::_exit(kChildNotStarted);
    }
    if (!setup.directory.empty() && ::chdir(setup.directory.c_str()) != 0) {
      ::_exit(kChildNotStarted);
    }
    if (setup.file_size_limit) {
      rlimit limit{*setup.file_size_limit, *setup.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(kChildNotStarted);
      }
    }
    // The signal is left to its default action, as a shell leaves it, and the
    // alarm outlives the exec.
    std::signal(SIGXFSZ, SIG_DFL);
    ::alarm(setup.time_limit_seconds);
    ::execve(setup.program.c_str(), argv.data(), envp.data());
    ::_exit(kChildNotStarted);
  }
  ::close(err_pipe[1]);
  char block[4096];
  ssize_t count = 0;
  while ((count = ::read(err_pipe[0], block, sizeof block)) != 0) {
    if (count < 0 && errno != EINTR) {
      break;
    }
    if (count > 0) {
      outcome.err.append(block, static_cast<std::size_t>(count));
    }
  }
  ::close(err_pipe[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) {
      outcome.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      outcome.signal = WTERMSIG(status);
    }
  }
  return outcome;
}

} // namespace platform_testing
