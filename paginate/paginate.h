#pragma once

#include "platform/program.h"

namespace paginate {

// One run from the command line to the exit code: the argument checks, the
// encrypted-script test and the pages on standard output.
int run(const platform::Arguments& arguments, platform::Io& io);

} // namespace paginate
