#pragma once

#include "platform/banner.h"

#include <string>
#include <string_view>

namespace paginate {

inline std::string usage_text() {
  return platform::usage_text("PAGINATE  Ver: 1.3\n",
                              "\n"
                              "Format text file to fit page of 80 columns by 60 lines\n"
                              "\n"
                              "Usage:  PAGINATE  Object_code  Filename  [\"File description\"]  [ > output]\n");
}

inline constexpr std::string_view kInvalidArgumentCount = "ERROR! Invalid number of arguments!\n";
inline constexpr std::string_view kInvalidObjectCode = "ERROR! Invalid Object code!\n";
inline constexpr std::string_view kCannotOpenInput = "ERROR! Cannot open input file!\n";
inline constexpr std::string_view kCannotReadInput = "ERROR! Cannot read input file!\n";
inline constexpr std::string_view kCannotWriteOutput = "ERROR! Cannot write output!\n";
inline constexpr std::string_view kOutputIsInput = "ERROR! Output file is the input file!\n";
// Memory ran out, at the start or while the pages were made.
inline constexpr std::string_view kOutOfMemory = "ERROR! Not enough memory!\n";
// The one message without a line end.
inline constexpr std::string_view kFileEncrypted = "  File is encrypted!";

} // namespace paginate
