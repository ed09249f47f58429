#pragma once

#include <cstdint>
#include <string_view>

// The current directories a run changes and must put back. A DOS current
// directory belongs to the whole system, the caller's included, so each one
// is noted before it is changed, where the break handler and the exit find
// it without allocating, and every way out of the run puts it back.
namespace platform::dos {

// Notes `absolute` (drive, backslash, directory) as drive `drive`'s
// directory to put back. A drive noted already keeps what it had, the
// directory the run found. False when there is no room left.
bool keep_directory(std::uint8_t drive, std::string_view absolute) noexcept;

// Makes each noted directory current on its drive again and forgets it; one
// the system refuses stays noted for the next call. Allocates nothing.
void put_back_directories() noexcept;

// `hook` is called between the change of a drive's directory and its
// putting back, so that tests can break into that window; null in the
// programs.
void set_directory_change_hook(void (*hook)()) noexcept;
// Calls the hook, if one is set.
void directory_changed() noexcept;

} // namespace platform::dos
