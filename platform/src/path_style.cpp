/*
 * Cuts a path after its last separator, so the directory keeps that separator and the rest may be
 * empty.
 */
#include "platform/path_style.h"

namespace platform {

PathSplit split_directory(std::string_view path, const PathStyle& style) {
  PathSplit split;
  // With drives, "C:foo" gives "C:", an empty directory and "foo".
  if (style.drives && path.size() >= 2 && path[1] == ':') {
    split.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  std::size_t last = path.size();
  while (last > 0 && !separates(style, path[last - 1])) {
    --last;
  }
  split.directory = path.substr(0, last);
  split.rest = path.substr(last);
  return split;
}

} // namespace platform
