#include "command_line.h"

namespace platform {

namespace {
constexpr bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }
} // namespace

std::string_view after_program_name(std::string_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    end = command_line.find('"', 1);
    end = end == std::string_view::npos ? command_line.size() : end + 1;
  } else {
    end = command_line.find_first_of(" \t");
    end = end == std::string_view::npos ? command_line.size() : end;
  }
  return command_line.substr(end);
}

std::vector<std::string> split_command_line(std::string_view arguments) {
  std::vector<std::string> result;
  std::string current;
  bool quoted = false;
  // An argument ends at a separator or a quote; only one that holds text
  // counts, so an empty stretch and runs of separators give none.
  auto end_argument = [&] {
    if (!current.empty()) {
      result.push_back(std::move(current));
      current.clear();
    }
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    char c = arguments[i];
    if (c == '\\' && i + 1 < arguments.size() && arguments[i + 1] == '"') {
      current.push_back('"');
      ++i;
    } else if (c == '"') {
      end_argument();
      quoted = !quoted;
    } else if (!quoted && is_separator(c)) {
      end_argument();
    } else {
      current.push_back(c);
    }
  }
  end_argument();
  return result;
}

} // namespace platform
