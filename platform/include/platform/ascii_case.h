#pragma once

#include <string>
#include <string_view>

namespace platform {

// Case conversion touches the ASCII letters only; every other byte passes unchanged.
constexpr char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text);
// First character in upper case, every further character in lower case.
std::string capitalized(std::string_view text);

} // namespace platform
