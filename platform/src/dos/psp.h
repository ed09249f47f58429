#pragma once

#include <cstdint>

namespace platform::dos {

// The segment of this program's PSP (62h), where the command tail and the
// segment of the environment lie.
std::uint16_t psp_segment();

} // namespace platform::dos
