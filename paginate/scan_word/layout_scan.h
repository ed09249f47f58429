#pragma once

#include "layout_bytes.h"

#include <cstddef>

namespace paginate {

// The scan of processors without a vector unit the build knows: a machine
// word at a time.
inline std::size_t ordinary_run(const char* data, std::size_t size) {
  return ordinary_prefix_by_word<std::size_t>(data, size);
}

// The stops of a block, each from where the caller stands: a word scan has
// nothing to keep from one to the next.
class StopScan {
public:
  void start(const char*) {}
  const char* next(const char* p, const char* end) { return p + ordinary_run(p, static_cast<std::size_t>(end - p)); }
};

} // namespace paginate
