#pragma once

#include "platform/program.h"

#include <cstddef>

namespace paginate {

// The buffer of standard output. Pages come out about half as large again as
// the text they are made of, and on a file most of the system's share of a run
// is a cost per write rather than per byte: one write of a mebibyte costs far
// less than sixteen of the common buffer's size. One fixed block whatever the
// input.
inline constexpr std::size_t kOutputBufferSize = 1024 * 1024;

// One run from the command line to the exit code: the argument checks, the
// encrypted-script test and the pages on standard output.
int run(const platform::Arguments& arguments, platform::Io& io);

} // namespace paginate
