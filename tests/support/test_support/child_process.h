#pragma once

// A built program run as a child process, the one way every whole-program
// test starts it, with a POSIX and a Windows implementation. Limits are set
// before it starts: the largest file it may write and the time it may take.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform_testing {

struct ChildSetup {
  std::string program;
  std::vector<std::string> arguments;             // after the program name
  std::vector<std::string> environment{"TZ=UTC"}; // the child's whole environment, NAME=value
  std::string directory;                          // where it starts; empty: here
  std::string output_path;                        // its standard output, a file created or emptied;
                                                  // empty: captured in ChildOutcome::out
  bool append_output = false;                     // output_path is appended to, as by ">>", not emptied
  std::optional<std::uint64_t> file_size_limit;   // POSIX only: the bytes any file it writes may grow to
  unsigned time_limit_seconds = 20;               // then it is ended (SIGALRM on POSIX)
  // POSIX only: a new session, with this terminal as its controlling one
  // when it is not empty (a child that cannot take it exits with kNoTerminal).
  bool new_session = false;
  std::string controlling_terminal;
  // POSIX only: the child runs as nobody, so that permissions hold; from
  // `directory` it goes down these relative steps one by one, and then
  // `directory` is removed under it when asked; it may hold this many open
  // files and this much address space. Only the three standard streams go on
  // to it, so a descriptor limit counts the program's own alone.
  bool unprivileged = false;
  std::vector<std::string> descent;
  bool remove_start_directory = false;
  std::optional<std::uint64_t> descriptor_limit;
  std::optional<std::uint64_t> memory_limit;
  // POSIX only: standard output or standard error is a pipe whose reader has
  // gone before the child starts, so that each write to it fails with EPIPE
  // (and would raise SIGPIPE); nothing of that stream is captured.
  bool out_to_closed_pipe = false;
  bool err_to_closed_pipe = false;
  // Called with the child's process id once it is started, before it is
  // waited for, for a test that acts on the child while it runs.
  std::function<void(int pid)> while_running;
  // Windows only: the child gets a console of its own without a window, or
  // none at all; otherwise it shares the test's console, if there is one.
  bool own_console = false;
  bool no_console = false;
  // Windows only: the child leads a process group of its own, to which the
  // test can send Ctrl-Break alone.
  bool new_process_group = false;
};

struct ChildOutcome {
  std::string out;    // standard output, when no output_path was given
  std::string err;    // standard error (on POSIX through a pipe, so no file limit touches it)
  int exit_code = -1; // -1 when the child was ended by a signal or at the time limit
  int signal = 0;     // POSIX: the signal that ended it
  bool timed_out = false;
  std::string failure; // why it could not be set up; exit_code is then kChildNotStarted
};

// The exit code of a child that could not be set up.
inline constexpr int kChildNotStarted = 127;
// The child's exit code when the controlling terminal could not be taken.
inline constexpr int kNoTerminal = 77;

// Runs the child with standard input on the null device and waits for it.
// On Windows the command line is written so that the old system's rule,
// which the programs apply, gives the arguments back; arguments that the
// rule cannot carry are not started (see command_line_for).
ChildOutcome run_child(const ChildSetup& setup);

// This process's own environment with `changes` made: a value of nullopt
// removes the setting. On Windows names compare without regard to case and
// the per-drive entries (=X:) come along, as a child would inherit them.
std::vector<std::string> own_environment_with(const std::map<std::string, std::optional<std::string>>& changes);

// The command line that gives `arguments` back under that rule, or nullopt
// for an argument it cannot carry: one that holds a separator and ends in a
// backslash. An empty argument is written as "", which the rule reads as no
// argument at all, as the old system did.
std::optional<std::string> command_line_for(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform_testing
