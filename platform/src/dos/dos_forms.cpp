#include "dos_forms.h"

#include "../command_line.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"

#include <algorithm>

namespace platform::dos {

namespace {

constexpr std::uint8_t kTailLimit = 127;
constexpr std::uint64_t kDeviceTag = 0xD0;

// FNV-1a over the text; a place's device part also carries a tag bit that
// device ids never have.
std::uint64_t hashed(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

} // namespace

std::vector<std::string> tail_arguments(std::span<const std::uint8_t> tail) {
  if (tail.empty()) {
    return {};
  }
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

FileId place_id(std::string_view directory, std::string_view name) {
  return FileId{hashed(directory) & ~kDeviceTag, hashed(name)};
}

FileId device_id(std::uint16_t handle) { return FileId{kDeviceTag, handle}; }

bool is_device_id(const FileId& id) { return id.device == kDeviceTag; }

} // namespace platform::dos
