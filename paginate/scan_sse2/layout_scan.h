#pragma once

#include "layout_bytes.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace paginate {

// The scan of x86-64, whose every processor has SSE2: sixteen bytes at a
// time, each compared with the stop bytes themselves, so a flag is never a
// false one. The tail shorter than a vector goes by words.
inline std::size_t ordinary_run(const char* data, std::size_t size) {
  using Bytes = char __attribute__((vector_size(16)));
  std::size_t i = 0;
  while (i + sizeof(Bytes) <= size) {
    Bytes v;
    std::memcpy(&v, data + i, sizeof v);
    // Backspace and tab differ only in the lowest bit, and so do form feed
    // and CR.
    Bytes pairs = v & static_cast<char>(0xFE);
    Bytes hits = (pairs == 0x08) | (pairs == 0x0C) | (v == 0x0A) | (v == 0x1A);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(hits)));
    if (mask != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(mask));
    }
    i += sizeof v;
  }
  return i + ordinary_prefix_by_word<std::uint64_t>(data + i, size - i);
}

} // namespace paginate
