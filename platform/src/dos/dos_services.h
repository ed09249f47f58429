#pragma once

// MS-DOS: the INT 21h services of the file system and the disk transfer area that the backend uses.

#include "find_record.h"

#include "platform/dos_date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::dos {

// The services of the file system by their function number; each gives its
// error code through `error` when it fails.

// 19h: the current drive, 1 for A.
std::uint8_t current_drive();
// 47h: the current directory of drive `drive` (0 the current one, 1 A ...),
// without drive and leading backslash, empty at the root.
std::optional<std::string> drive_directory(std::uint8_t drive, std::uint16_t& error);
// 4300h: the attribute byte of a file or directory.
std::optional<std::uint8_t> file_attributes(const char* path, std::uint16_t& error);
inline constexpr std::uint8_t kReadOnlyAttribute = 0x01;
// 2Ah: the system's date.
DosDate today();
// 3Bh: makes `path` current on the drive it names, else on the current drive.
bool change_directory(const char* path, std::uint16_t& error);
// 41h.
bool delete_file(const char* path, std::uint16_t& error);
// 3Dh for reading, 3Ch to create or empty.
std::optional<std::uint16_t> open_for_reading(const char* path, std::uint16_t& error);
std::optional<std::uint16_t> create_file(const char* path, std::uint16_t& error);

// 4Eh and 4Fh on `record`, which is made the disk transfer area first (1Ah)
// unless it is that already (2Fh).
bool find_first(const char* pattern, std::uint8_t attributes, FindRecord& record, std::uint16_t& error);
bool find_next(FindRecord& record, std::uint16_t& error);

} // namespace platform::dos
