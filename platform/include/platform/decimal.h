#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// What a decimal beyond the 16-bit range becomes: held at -32768 or 32767, so
// that "65537" can never pass for 1, or wrapped modulo 65536, as the old
// system's 16-bit arithmetic wraps it.
enum class DecimalOverflow { kSaturate, kWrap };

// The way of the system the programs run on; each backend states its own.
DecimalOverflow host_decimal_overflow();

// Leading decimal number of a text: white space (space, tab, LF, VT, FF, CR) is
// skipped, one optional sign taken, then digits up to the first other character.
// Text without digits gives 0.
std::int16_t decimal_value(std::string_view text, DecimalOverflow overflow);

// In the way of the system the programs run on.
inline std::int16_t decimal_value(std::string_view text) { return decimal_value(text, host_decimal_overflow()); }

} // namespace platform
