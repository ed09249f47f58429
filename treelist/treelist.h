#pragma once

#include "platform/program.h"

namespace treelist {

// Lists the files of one directory, or of the whole tree below it, into the
// output file named by the second argument; gives the exit code.
int run(const platform::Arguments& arguments, platform::Io& io);

} // namespace treelist
