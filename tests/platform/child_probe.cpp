// A child for the child-process tests: shows what it was started with. Its
// arguments, split as the programs split theirs, go to standard output one
// per line in brackets; its working directory, the setting PROBE_SETTING and
// the byte count of its standard input go to standard error. An argument
// exit=N makes N its exit code.
#include "args.h"
#include "console.h"
#include "platform/decimal.h"
#include "platform/environment.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  int code = 0;
  std::string out;
  for (const std::string& argument : platform::process_arguments(argc, argv)) {
    out += "[" + argument + "]\n";
    if (argument.starts_with("exit=")) {
      code = platform::decimal_value(argument.substr(5));
    }
  }
  std::size_t input = 0;
  char buffer[256];
  for (std::size_t count = 0; (count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    input += count;
  }
  std::string err = "cwd=" + std::filesystem::current_path().string() + "\n";
  err += "setting=" + platform::environment_value("PROBE_SETTING").value_or("(unset)") + "\n";
  err += "stdin=" + std::to_string(input) + "\n";
  bool written = platform::standard_output().write(out.data(), out.size()) &&
                 platform::standard_error().write(err.data(), err.size());
  return written ? code : 3;
}
