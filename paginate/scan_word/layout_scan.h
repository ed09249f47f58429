#pragma once

#include "layout_bytes.h"

#include <cstddef>

namespace paginate {

// The scan of processors without a vector unit the build knows: a machine
// word at a time.
inline std::size_t ordinary_run(const char* data, std::size_t size) {
  return ordinary_prefix_by_word<std::size_t>(data, size);
}

} // namespace paginate
