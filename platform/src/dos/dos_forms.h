#pragma once

// MS-DOS: the pure forms of the command tail, drives, directories and stored names.

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos {

// The arguments of the command tail as the PSP holds it at offset 80h: a
// length byte, then the text, which a CR ends. Split by the old system's rule.
std::vector<std::string> tail_arguments(std::span<const std::uint8_t> tail);

// Drive number of a path for the services that take one: 1 for "A:", 2 for
// "B:" and so on, 0 when the path names no drive (or something that is none).
std::uint8_t drive_number(std::string_view path);

// The absolute form of drive `drive` (1 is A) whose current directory the
// system reports as `below_root` (no drive, no leading backslash, empty at the
// root): "C:\" or "C:\DATA\OLD".
std::string absolute_form(std::uint8_t drive, std::string_view below_root);

// The path to make current when `path` is resolved: one trailing backslash
// off a path longer than three characters, so that "C:\" and "\" keep theirs;
// a bare drive "D:" is that drive's current directory, "D:.".
std::string path_to_enter(std::string_view path);

// The name under which the system keeps a file created as `path`, from the
// path's last part: the name cut to 8 and the extension to 3 characters,
// upper case, NAME.EXT or NAME.
std::string stored_name(std::string_view path);

} // namespace platform::dos
