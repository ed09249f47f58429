#include "test_support/child_process.h"

namespace platform_testing {

namespace {
bool needs_quotes(const std::string& text) { return text.find_first_of(" \t\r") != std::string::npos; }
} // namespace

std::optional<std::string> command_line_for(const std::string& program, const std::vector<std::string>& arguments) {
  // The name ends at the first space unless it is quoted; a quote inside it
  // cannot be written at all.
  if (program.find('"') != std::string::npos) {
    return std::nullopt;
  }
  std::string line = needs_quotes(program) ? "\"" + program + "\"" : program;
  for (const std::string& argument : arguments) {
    bool quoted = needs_quotes(argument);
    // Inside quotes a final backslash would make the closing quote plain text.
    if (argument.empty()) {
      line += " \"\"";
      continue;
    }
    if (quoted && argument.back() == '\\') {
      return std::nullopt;
    }
    line += quoted ? " \"" : " ";
    for (char c : argument) {
      if (c == '"') {
        line += '\\';
      }
      line += c;
    }
    if (quoted) {
      line += '"';
    }
  }
  return line;
}

} // namespace platform_testing
