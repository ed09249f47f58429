/*
 * Starts the program under test and gives back what it wrote and its exit code, with small helpers
 * for option lists, files and settings. A Launch is turned into a ChildSetup with a complete
 * environment and handed to the shared child runner.
 */
#include "run_program.h"

#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"

#include <cstdlib>

namespace scrnsnap_testing {

Outcome run_program(const std::string& program, const Launch& launch) {
  std::map<std::string, std::optional<std::string>> changes = launch.environment;
  // try_emplace adds an entry only where the launch has none, so a screen set by the test is kept;
  // otherwise nullopt takes out one inherited from the test's own environment.
  changes.try_emplace("SCRNSNAP_SCREEN", std::nullopt);
  changes.try_emplace("TZ", "UTC");
  platform_testing::ChildSetup setup;
  setup.program = program;
  setup.arguments = launch.arguments;
  setup.environment = platform_testing::own_environment_with(changes);
  setup.output_path = launch.output_path;
  setup.new_session = launch.new_session;
  setup.controlling_terminal = launch.controlling_terminal;
  platform_testing::ChildOutcome child = platform_testing::run_child(setup);
  return Outcome{child.out, child.err, child.exit_code};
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
