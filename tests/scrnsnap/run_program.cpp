#include "run_program.h"

#include "platform_testing/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scrnsnap_testing {

namespace {

std::string temporary_file() {
  char pattern[] = "/tmp/scrnsnap_test_XXXXXX";
  int fd = ::mkstemp(pattern);
  if (fd >= 0) {
    ::close(fd);
  }
  return pattern;
}

std::vector<std::string> child_environment(const Launch& launch) {
  std::map<std::string, std::optional<std::string>> changes = launch.environment;
  changes.try_emplace("SCRNSNAP_SCREEN", std::nullopt);
  changes.try_emplace("TZ", "UTC");
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    if (!changes.contains(text.substr(0, text.find('=')))) {
      entries.push_back(text);
    }
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      entries.push_back(name + "=" + *value);
    }
  }
  return entries;
}

[[noreturn]] void start_child(const std::string& program, const Launch& launch, const std::string& out_path,
                              const std::string& err_path) {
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
  int out = ::open(out_path.c_str(), O_WRONLY | O_TRUNC);
  int err = ::open(err_path.c_str(), O_WRONLY | O_TRUNC);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
    ::_exit(126);
  }
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> environment = child_environment(launch);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

} // namespace

Outcome run_program(const std::string& program, const Launch& launch) {
  std::string out_path = launch.output_path.empty() ? temporary_file() : launch.output_path;
  std::string err_path = temporary_file();
  Outcome outcome;
  pid_t child = ::fork();
  if (child == 0) {
    start_child(program, launch, out_path, err_path);
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child) {
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  if (launch.output_path.empty()) {
    outcome.out = read_file(out_path);
    ::unlink(out_path.c_str());
  }
  outcome.err = read_file(err_path);
  ::unlink(err_path.c_str());
  return outcome;
}

std::vector<std::string> every_option() {
  std::vector<std::string> options;
  options.reserve(24);
  for (int i = 0; i < 24; ++i) {
    options.push_back(std::to_string(i));
  }
  return options;
}

std::string read_file(const std::string& path) { return platform_testing::read_file(path); }

std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

} // namespace scrnsnap_testing
