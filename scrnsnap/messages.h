#pragma once

#include "platform/banner.h"

#include <string>
#include <string_view>

namespace scrnsnap {

inline std::string usage_text() {
  return platform::usage_text("SCRNSNAP  Ver: 1.3\n", "\n"
                                                      "Get the options for the Graph Definition from the text screen\n"
                                                      "\n"
                                                      "Usage:  SCRNSNAP opt [opt ...]  [ > output ]\n"
                                                      "\n"
                                                      "WARNING! Only use this program via the SURVEYOR application\n");
}

inline constexpr std::string_view kCannotWriteOutput = "ERROR! Cannot write output!\n";
// Memory ran out: no capture was made, and the caller must not take the
// output for one.
inline constexpr std::string_view kOutOfMemory = "ERROR! Not enough memory!\n";

// The screen as the user would name it, and why it could not be read.
inline std::string cannot_read_screen(std::string_view screen, std::string_view reason) {
  return "ERROR! Cannot read the screen " + std::string(screen) + ": " + std::string(reason) + "\n";
}

} // namespace scrnsnap
