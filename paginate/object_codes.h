#pragma once

#include <string_view>

namespace paginate {

// The kind of Paradox object a run formats. Codes 11 to 19 are codes 1 to 9
// with numbered lines; code 10 has no numbered twin.
inline constexpr int kFirstObjectCode = 1;
inline constexpr int kLastObjectCode = 19;

constexpr bool is_valid_object_code(int code) { return code >= kFirstObjectCode && code <= kLastObjectCode; }

// The word the page header names the object by; empty for codes 7, 10 and 17.
std::string_view type_word(int code);

constexpr bool numbers_lines(int code) { return code > 10; }

// Scripts may be stored encrypted, and an encrypted script is refused.
constexpr bool is_script(int code) { return code == 4 || code == 14; }

} // namespace paginate
