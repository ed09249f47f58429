/*
 * Takes a path apart into drive, directory, name and extension, and joins such parts again.
 * Splitting cuts the last three to the style's limits and sets the flags from what is left after
 * the cuts. Joining reads no flags and applies no limits, so an overlong path does not come back
 * whole.
 */
#include "platform/dos_path.h"

#include <algorithm>

namespace platform {

namespace {
std::string cut(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, std::min(text.size(), limit)));
}

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }
} // namespace

PathParts split_path(std::string_view path, const PathStyle& style) {
  PathParts parts;
  std::size_t start = path.find_first_not_of(' ');
  std::string_view rest = start == std::string_view::npos ? std::string_view{} : path.substr(start);
  // An overlong path loses its tail here, extension first, before any part is looked for.
  rest = rest.substr(0, std::min(rest.size(), style.limits.path));

  PathSplit split = split_directory(rest, style);
  parts.drive = std::string(split.drive);
  std::string_view directory = split.directory;
  rest = split.rest;
  std::string full_directory(directory);
  // A path ending in "." or ".." names a directory, not a file.
  if (rest == "." || rest == "..") {
    full_directory += rest;
    rest = {};
  }
  parts.directory = cut(full_directory, style.limits.directory);

  // The last dot decides and stays with the extension: "a.b.c" gives "a.b" and ".c", while ".c"
  // alone leaves the name empty.
  std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = cut(rest.substr(dot), style.limits.extension);
    rest = rest.substr(0, dot);
  }
  parts.name = cut(rest, style.limits.name);

  if (has_wildcard(parts.name) || has_wildcard(parts.extension)) {
    parts.flags |= kPathWildcards;
  }
  if (!parts.extension.empty()) {
    parts.flags |= kPathExtension;
  }
  if (!parts.name.empty()) {
    parts.flags |= kPathName;
  }
  if (!parts.directory.empty()) {
    parts.flags |= kPathDirectory;
  }
  if (!parts.drive.empty()) {
    parts.flags |= kPathDrive;
  }
  return parts;
}

std::string merge_path(const PathParts& parts, char separator) {
  std::string path;
  if (!parts.drive.empty()) {
    path += parts.drive[0];
    path += ':';
  }
  if (!parts.directory.empty()) {
    path += parts.directory;
    // Tested by the DOS style whatever `separator` is, so a directory already ending in a
    // separator gets no second one.
    if (!separates(kDosNameStyle, parts.directory.back())) {
      path += separator;
    }
  }
  path += parts.name;
  path += parts.extension;
  return path;
}

} // namespace platform
