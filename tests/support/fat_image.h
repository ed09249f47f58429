#pragma once

// A row's tree on a FAT floppy image instead of a mounted folder, for a DOS
// emulator: there the hidden, system and read-only bits, and the dates, are
// what DOS itself keeps, where a mounted host folder shows none of the bits.
#include "rows.h"

#include <filesystem>
#include <string>
#include <vector>

namespace program_rows {

// Makes `image`, a 1.44 MB FAT image holding what `folder` holds, with the
// attribute bits that `tree` gives; empty, or what went wrong.
std::string make_fat_image(const std::filesystem::path& folder, const std::vector<Entry>& tree,
                           const std::filesystem::path& image);

// Replaces what `folder` holds with what the image holds after the run, so
// that the files can be checked on the host (names as the image keeps them:
// the long name where there is one, else the 8.3 name in upper case).
std::string copy_back(const std::filesystem::path& image, const std::filesystem::path& folder);

} // namespace program_rows
