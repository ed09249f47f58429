#pragma once

#include "platform_testing/child_process.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scrnsnap_testing {

// How the program is started: its arguments, changes to the environment
// (a value of nullopt removes the setting), where standard output goes, and
// the terminal it runs under.
struct Launch {
  std::vector<std::string> arguments;
  std::map<std::string, std::optional<std::string>> environment;
  std::string output_path; // empty: captured
  bool new_session = false;
  std::string controlling_terminal; // made the controlling terminal of a new session
};

struct Outcome {
  std::string out;
  std::string err;
  int exit_code = -1;
};

// The child's exit code when the controlling terminal could not be taken.
inline constexpr int kNoTerminal = platform_testing::kNoTerminal;

// Runs the program through the shared child-process helper, with standard
// input on the null device and the test's environment, SCRNSNAP_SCREEN
// removed and TZ=UTC unless `launch` says otherwise.
Outcome run_program(const std::string& program, const Launch& launch);

// The path of a saved screen or an expected output among the fixtures.
inline std::string fixture(const std::string& name) { return std::string(SCRNSNAP_FIXTURES) + "/" + name; }

// A row line of a block: four spaces, the text filled with spaces to `width`, CR LF.
inline std::string row(const std::string& text, std::size_t width) {
  return "    " + text + std::string(width - text.size(), ' ') + "\r\n";
}

// The option numbers of all 24 regions, in order.
std::vector<std::string> every_option();

std::string read_file(const std::string& path);
// The value of an environment setting that the test needs, or empty.
std::string setting(const char* name);

} // namespace scrnsnap_testing
