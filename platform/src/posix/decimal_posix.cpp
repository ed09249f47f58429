// The host's facts about numbers, for the POSIX backend.
#include "platform/decimal.h"

namespace platform {

// The programs here always held an out-of-range number at its edge.
DecimalOverflow host_decimal_overflow() { return DecimalOverflow::kSaturate; }

} // namespace platform
