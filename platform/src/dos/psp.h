#pragma once

#include <cstdint>

namespace platform::dos {

// The segment of this program's PSP, where the command tail and the segment
// of the environment lie; the start-up code keeps it (runtime/).
std::uint16_t psp_segment();

} // namespace platform::dos
