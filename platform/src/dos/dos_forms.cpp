// MS-DOS: the command tail's words and the forms of drives, directories and stored names, testable on every host.
#include "dos_forms.h"

#include "../command_line.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"

#include <algorithm>

namespace platform::dos {

namespace {

constexpr std::uint8_t kTailLimit = 127;

} // namespace

std::vector<std::string> tail_arguments(std::span<const std::uint8_t> tail) {
  if (tail.empty()) {
    return {};
  }
  // Held to the bytes really present: a span of 5 whose length byte is 9 is read for 4 characters.
  std::size_t length = std::min<std::size_t>(std::min<std::size_t>(tail[0], kTailLimit), tail.size() - 1);
  std::string text;
  for (std::size_t i = 1; i <= length && tail[i] != '\r'; ++i) {
    text.push_back(static_cast<char>(tail[i]));
  }
  return split_command_line(text);
}

std::uint8_t drive_number(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') {
    return 0;
  }
  char letter = to_upper(path[0]);
  if (letter < 'A' || letter > 'Z') {
    return 0;
  }
  return static_cast<std::uint8_t>(letter - 'A' + 1);
}

std::string absolute_form(std::uint8_t drive, std::string_view below_root) {
  std::string form;
  // Drive 3 gives 'C'; 0 would give '@', so a caller must find the current drive's number first.
  form += static_cast<char>('A' + drive - 1);
  form += ":\\";
  form += below_root;
  return form;
}

std::string path_to_enter(std::string_view path) {
  if (path.size() > 3 && separates(kDosPathStyle, path.back())) {
    path.remove_suffix(1);
  }
  std::string entered(path);
  if (entered.empty() || (entered.size() == 2 && entered[1] == ':')) {
    entered += '.';
  }
  return entered;
}

std::string stored_name(std::string_view path) {
  PathParts parts = split_path(split_directory(path, kDosPathStyle).rest, kDosPathStyle);
  std::string name;
  for (char c : parts.name) {
    name += to_upper(c);
  }
  // The extension part holds its dot; a bare dot leaves none.
  if (parts.extension.size() > 1) {
    name += '.';
    for (char c : std::string_view(parts.extension).substr(1)) {
      name += to_upper(c);
    }
  }
  return name;
}

} // namespace platform::dos
