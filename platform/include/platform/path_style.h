#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// A limit a system does not have; the path's own limit still bounds it.
inline constexpr std::size_t kNoLimit = std::string_view::npos;

// The longest texts, in bytes, that a system takes: a whole path, its
// directory part, a name before its extension, an extension with its dot,
// and the absolute form of a current directory that it can give back.
struct PathLimits {
  std::size_t path;
  std::size_t directory;
  std::size_t name;
  std::size_t extension;
  std::size_t current_directory;
};

// How a system writes paths. `separator` is the one it joins names with.
// With drives a path may begin with one ("D:"), "\" and "/" both separate,
// and a path that names a drive but no root ("D:SUB") starts in that drive's
// own current directory. Without drives "/" alone separates, and "\" or ":"
// is part of a name.
struct PathStyle {
  char separator;
  bool drives;
  PathLimits limits;
};

// "/" alone and no limits: the style of a file system that states no limits
// of its own, such as one held in memory.
inline constexpr PathStyle kPosixPathStyle{'/', false, {kNoLimit, kNoLimit, kNoLimit, kNoLimit, kNoLimit}};

inline constexpr PathLimits kDosPathLimits{80, 65, 8, 4, 79};
inline constexpr PathStyle kDosPathStyle{'\\', true, kDosPathLimits};
// The same drives, separators and 8.3 names over a path of any length: what
// a host shows of a name. Paths here outgrow the old whole-path and
// directory limits, and a cut would name a directory that does not exist.
inline constexpr PathStyle kDosNameStyle{kDosPathStyle.separator,
                                         kDosPathStyle.drives,
                                         {kNoLimit, kNoLimit, kDosPathLimits.name, kDosPathLimits.extension, kNoLimit}};

constexpr bool separates(const PathStyle& style, char c) { return c == '/' || (style.drives && c == '\\'); }

// The drive ("D:", or empty), the directory (through the last separator, or
// empty) and the rest of a path, read with the style's rules. Pure text: no
// cut, no case change, the disk not consulted.
struct PathSplit {
  std::string_view drive;
  std::string_view directory;
  std::string_view rest;
};
PathSplit split_directory(std::string_view path, const PathStyle& style);

} // namespace platform
