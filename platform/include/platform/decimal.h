#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Leading decimal number of a text: white space (space, tab, LF, VT, FF, CR) is
// skipped, one optional sign taken, then digits up to the first other character.
// Text without digits gives 0. Values beyond the 16-bit range saturate to
// -32768 or 32767 rather than wrapping, so "65537" can never pass for 1.
std::int16_t decimal_value(std::string_view text);

} // namespace platform
