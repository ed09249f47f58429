/*
 * Holds the texts the run shows its user. Fixed messages are views of string literals, while those
 * naming a path are built as strings that own their text. Each error text brings its own line
 * feed.
 */
#pragma once

#include "platform/banner.h"

#include <string>
#include <string_view>

namespace treelist {

// Shown alone when there are no arguments, which counts as success, and ahead of the error when
// the output file cannot be opened.
inline std::string usage_text() {
  return platform::usage_text("TREELIST   Ver: 1.3\n",
                              "\n"
                              "Extract all files from given directory and any sub directories\n"
                              "\n"
                              "Usage:\tTREELIST  rda_mode  outfile  [pathname]\n"
                              "\n"
                              "\trda_mode = 0   Extract filenames from current directory only\n"
                              "\trda_mode = 1   Extract filenames from subdirectories also\n");
}

// Only for exactly one argument; none at all gives the usage text instead.
inline constexpr std::string_view kInsufficientArguments = "*ERROR* Insufficient arguments!\a\n";
inline constexpr std::string_view kInvalidMode = "*ERROR* Invalid RDA mode\n";
inline constexpr std::string_view kCurrentDirectoryUnknown = "*ERROR* Current directory unknown\n";
// The path did not resolve; one that resolves but will not open gives kSearchPathUnreadable.
inline constexpr std::string_view kSearchPathUnknown = "*ERROR* Search path unknown\n";
inline constexpr std::string_view kOutputPathUnknown = "*ERROR* Output file path unknown\n";
inline constexpr std::string_view kSearchPathUnreadable = "*ERROR* Search path unreadable\n";
// One path over the limit, file or subdirectory, ends the whole walk and discards the listing.
inline constexpr std::string_view kTooLongPath = "*ERROR* Path too long\n";
// Descriptors or memory ran out, at any depth of the tree.
inline constexpr std::string_view kTreeTooDeep = "*ERROR* Directory tree too deep\n";

inline std::string could_not_open_output(std::string_view path) {
  return "*ERROR* Could not open output file <" + std::string(path) + ">\n";
}
inline std::string output_in_use(std::string_view path) {
  return "*ERROR* Output file in use <" + std::string(path) + ">\n";
}
// Covers a write that fails during the walk as well as the last flush or close.
inline std::string could_not_write_output(std::string_view path) {
  return "*ERROR* Could not write output file <" + std::string(path) + ">\n";
}
// The directory as its records show it, "" for the search root.
inline std::string could_not_read_directory(std::string_view directory) {
  // The search root's empty name shows as "<>".
  return "*ERROR* Could not read directory <" + std::string(directory) + ">\n";
}

} // namespace treelist
