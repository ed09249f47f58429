#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform_testing {

// How a whole-program test starts the program under test.
struct Launch {
  std::vector<std::string> arguments; // after the program name
  // Changes to the test's own environment: a value of nullopt removes the
  // setting. On Windows names compare without regard to case, as there.
  std::map<std::string, std::optional<std::string>> environment;
  std::string directory;   // the child's working directory; empty: the test's
  std::string output_path; // standard output into this file; empty: captured
  // POSIX only: a new session, with this terminal as its controlling one
  // when it is not empty (a child that cannot take it exits with kNoTerminal).
  bool new_session = false;
  std::string controlling_terminal;
  // Windows only: the child gets a console of its own, without a window, or
  // none at all.
  bool own_console = false;
  bool no_console = false;
};

// The child's exit code when the controlling terminal could not be taken.
inline constexpr int kNoTerminal = 77;

struct ChildResult {
  bool started = false;
  std::string failure; // why the child did not start
  int exit_code = -1;  // a child ended by a signal gives 128 plus its number
  std::string out;     // empty when standard output went to output_path
  std::string err;
};

// Runs `program` as a child process with standard input on the null device
// and waits for it. On Windows the command line is written so that the old
// system's rule, which the programs apply, gives the arguments back; an
// argument that the rule cannot carry (empty, or holding a separator and
// ending in a backslash) is not started, with the reason in `failure`.
ChildResult run_child(const std::string& program, const Launch& launch);

// The command line that gives `arguments` back under that rule, or nullopt.
std::optional<std::string> command_line_for(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform_testing
