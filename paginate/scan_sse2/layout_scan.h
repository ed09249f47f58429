#pragma once

#include "layout_bytes.h"
#include "platform/text_stream.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace paginate {

// The scan of x86-64, whose every processor has SSE2: the bytes below 27 of
// sixteen bytes at once, by one compare of the whole vector, four vectors to
// a mask of 64 bits; only those are judged one by one, and in text nearly
// every one is a stop byte. A block's stops are found from one mask after
// another, each by the lowest bit left, so no byte is scanned twice however
// short the runs between the stops are.
class StopScan {
public:
  // A new block, or a new line: the mask of the bytes before is no longer
  // wanted, and the next call takes one from where it is asked. From a
  // line's start, a line's stops are mostly in one mask, and a new mask is
  // taken where the line ends are rather than at any piece.
  void start(const char* block) {
    base_ = block;
    covered_ = 0;
    mask_ = 0;
  }

  // The first stop byte at or after `p`, or `end` when there is none before
  // it. Every call of a block goes no further back than the one before.
  const char* next(const char* p, const char* end) {
    auto offset = static_cast<std::size_t>(p - base_);
    if (offset < covered_) {
      mask_ &= ~std::uint64_t{0} << offset; // the candidates before p are passed
      if (const char* stop = first_stop(); stop != nullptr) {
        return stop;
      }
      p = base_ + covered_;
    }
    while (p < end) {
      cover(p, static_cast<std::size_t>(end - p));
      if (const char* stop = first_stop(); stop != nullptr) {
        return stop;
      }
      p += covered_;
    }
    return end;
  }

  // The first stop byte after `stop`, the one this scan gave last, or `end`.
  // The mask's lowest candidate is that stop, so the next is found from the
  // mask alone: one stop's place does not wait for the sum of the one
  // before it.
  const char* after(const char* stop, const char* end) {
    mask_ &= mask_ - 1;
    if (const char* next_stop = first_stop(); next_stop != nullptr) {
      return next_stop;
    }
    return next(stop + 1, end);
  }

private:
  // The first of the candidates left in the mask that is a stop byte, the
  // others taken out of it: in text nearly every one is.
  const char* first_stop() {
    while (mask_ != 0) {
      const char* at = base_ + std::countr_zero(mask_);
      // A candidate is below 27, so its bit is there to look at.
      if (((kStopBits >> static_cast<unsigned char>(*at)) & 1u) != 0) {
        return at;
      }
      mask_ &= mask_ - 1;
    }
    return nullptr;
  }

  static constexpr std::size_t kVector = 16;
  static constexpr std::size_t kCovered = 64;

  // The bytes below 27 of sixteen bytes, the only ones that can be stop
  // bytes, as the low 16 bits.
  static std::uint64_t stops_of_vector(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(kStopBelow - 1)), v);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(low));
  }

  // The mask of the next 64 bytes from `p`, or of all `size` there are when
  // fewer: whole vectors where the block has them, the rest a byte at a time.
  void cover(const char* p, std::size_t size) {
    base_ = p;
    if (size >= kCovered) {
      covered_ = kCovered;
      mask_ = stops_of_vector(p) | stops_of_vector(p + kVector) << kVector |
              stops_of_vector(p + 2 * kVector) << (2 * kVector) | stops_of_vector(p + 3 * kVector) << (3 * kVector);
      return;
    }
    covered_ = size;
    mask_ = 0;
    std::size_t i = 0;
    for (; i + kVector <= size; i += kVector) {
      mask_ |= stops_of_vector(p + i) << i;
    }
    for (; i < size; ++i) {
      mask_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]) < kStopBelow) << i;
    }
  }

  const char* base_ = nullptr;
  std::size_t covered_ = 0; // bytes from base_ that mask_ holds a bit for
  std::uint64_t mask_ = 0;
};

// How many of the first `size` bytes are ordinary text, by the scan above.
inline std::size_t ordinary_run(const char* data, std::size_t size) {
  StopScan scan;
  scan.start(data);
  return static_cast<std::size_t>(scan.next(data, data + size) - data);
}

// Text of at most `Most` bytes, `readable` of them there from `p` on: in one
// fixed-size move where the source has the bytes for it, since the vector
// moves cost less than the choice of a length that a line's random runs
// would make. The room always has a step's worth past its position.
template <std::size_t Most>
void move_text(platform::TextRoom& room, const char* p, std::size_t size, std::size_t readable) {
  if (readable >= Most) {
    room.copy_fixed<Most>(p, size);
  } else {
    room.copy(p, size);
  }
}

} // namespace paginate
