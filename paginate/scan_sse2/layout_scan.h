#pragma once

#include "layout_bytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace paginate {

// The scan of x86-64, whose every processor has SSE2: sixteen bytes at a
// time. A byte below 27 is a candidate, found with one compare of the whole
// vector; only the candidates are judged one by one, and in text nearly
// every one is a stop byte. The tail shorter than a vector goes by words.
inline std::size_t ordinary_run(const char* data, std::size_t size) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  std::size_t i = 0;
  while (i + sizeof(Bytes) <= size) {
    Bytes v;
    std::memcpy(&v, data + i, sizeof v);
    auto low = v < static_cast<unsigned char>(kStopBelow);
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(low)));
    while (candidates != 0) {
      std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
      if (is_stop_byte(static_cast<unsigned char>(data[at]))) {
        return at;
      }
      candidates &= candidates - 1;
    }
    i += sizeof v;
  }
  return i + ordinary_prefix_by_word<std::uint64_t>(data + i, size - i);
}

} // namespace paginate
