// The system's facts about numbers, for the DOS backend.
#include "platform/decimal.h"

namespace platform {

// An int is 16 bits wide here, as it was for the programs' first users:
// "65537" is 1.
DecimalOverflow host_decimal_overflow() { return DecimalOverflow::kWrap; }

} // namespace platform
