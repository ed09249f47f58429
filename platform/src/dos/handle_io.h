#pragma once

// MS-DOS: reads, writes and IOCTL queries over handles.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform::dos {

inline constexpr std::uint16_t kStandardInput = 0;
inline constexpr std::uint16_t kStandardOutput = 1;
inline constexpr std::uint16_t kStandardError = 2;

// Reads a handle (3Fh): the count read, 0 at the end, -1 on an error.
std::ptrdiff_t read_handle(std::uint16_t handle, char* buffer, std::size_t size);
// Writes all bytes to a handle (40h); a write that takes fewer bytes than it
// was given (a full disk) fails.
bool write_fully(std::uint16_t handle, const char* data, std::size_t size);
// Closes a handle (3Eh); false when the system reports the close failed,
// which for a file means its directory entry may not have been written.
bool close_handle(std::uint16_t handle);
// Cuts an open file to 0 bytes: a write of nothing at its start (4200h, 40h).
bool truncate_handle(std::uint16_t handle);
// Whether the handle is a character device (IOCTL 4400h): NUL, CON, PRN ...
bool is_device(std::uint16_t handle);
// Whether the handle is the NUL device (bit 2 of the device information).
bool is_null_device(std::uint16_t handle);

struct FileStamp {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};
// The date and time words of an open file's directory entry (5700h).
std::optional<FileStamp> file_stamp(std::uint16_t handle);

} // namespace platform::dos
