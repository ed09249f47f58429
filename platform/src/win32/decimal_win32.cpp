// Windows side of decimal.h: the host's facts about numbers, with no system call.
#include "platform/decimal.h"

namespace platform {

// The programs here always held an out-of-range number at its edge.
DecimalOverflow host_decimal_overflow() { return DecimalOverflow::kSaturate; }

} // namespace platform
