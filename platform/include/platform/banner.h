#pragma once

#include <string>
#include <string_view>

namespace platform {

// The lines, each with its line end, that every program's usage text shares
// after its name line.
inline constexpr std::string_view kNoticeLine = "A SURVEYOR companion program\n";
inline constexpr std::string_view kCompanionLine = "Companion program to the Paradox application \"SURVEYOR\"\n";
inline constexpr std::string_view kBuildLine = "Compiled on Jun 18 1992 with a C++20 compiler\n";

// A program's usage text: an empty line, its name line, the shared lines,
// then its own lines, which begin with the empty line before its purpose.
inline std::string usage_text(std::string_view name_line, std::string_view own_lines) {
  std::string text = "\n";
  text.append(name_line).append(kNoticeLine).append(kCompanionLine).append(kBuildLine).append(own_lines);
  return text;
}

} // namespace platform
