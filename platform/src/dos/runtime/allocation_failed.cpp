// Where a DOS program goes when memory runs out outside operator new (a
// string or vector asked to outgrow what memory can hold) or before run_main
// has set its new handler: the cleanup service's out-of-memory path, which
// discards the output, writes the program's line and ends the run with
// exit code 1.

#include "runtime.h"

#include "platform/cleanup.h"

namespace platform::dos {

void allocation_failed() { fail_out_of_memory(); }

} // namespace platform::dos
