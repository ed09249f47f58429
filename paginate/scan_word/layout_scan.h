#pragma once

#include "layout_bytes.h"
#include "platform/text_stream.h"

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
  const char* next(const char* p, const char* end) {
    // Stops come in rows, the tabs of an indent, and a look at the byte
    // costs less than a word's scan that stops at once.
    if (p < end && is_stop_byte(static_cast<unsigned char>(*p))) {
      return p;
    }
    return p + ordinary_run(p, static_cast<std::size_t>(end - p));
  }
  // The first stop byte after `stop`, the one this scan gave last.
  const char* after(const char* stop, const char* end) { return next(stop + 1, end); }
};

// Text of at most `Most` bytes, `readable` of them there from `p` on: moved
// as long as it is. Without vector registers a fixed-size move takes an
// instruction for every word of it, more than a string move of the run.
template <std::size_t Most>
void move_text(platform::TextRoom& room, const char* p, std::size_t size, [[maybe_unused]] std::size_t readable) {
  static_assert(Most > 0);
  room.copy(p, size);
}

} // namespace paginate
