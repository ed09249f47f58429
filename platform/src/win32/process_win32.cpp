// Windows side of process_start.h: nothing to prepare, and no system call.
#include "../process_start.h"

namespace platform {

// A write past a limit fails on Windows as any write that fails does, and no
// signal can end the run: there is nothing to prepare.
void prepare_process() {}

} // namespace platform
