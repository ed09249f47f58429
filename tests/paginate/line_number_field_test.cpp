#include "line_number_field.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// The field as placed, from the bytes a room took.
std::string placed(const paginate::LineNumberField& field) {
  std::array<char, 64> room_bytes{};
  platform::TextRoom room(room_bytes.data());
  std::size_t size = field.place(room);
  EXPECT_EQ(size, room.used());
  return std::string(room_bytes.data(), room.used());
}

std::string field_of(std::uint64_t n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits + " ";
}

// Every number up to past a million lines, and the ten millions, where the
// count carries out of the word it is counted in, each against its decimal.
TEST(LineNumberField, CountsUpThroughEveryCarry) {
  struct Span {
    std::uint64_t from, to;
  };
  const Span checked[] = {{1, 1'100'000}, {9'999'990, 10'000'010}};
  paginate::LineNumberField field;
  std::uint64_t n = 1;
  for (const Span& span : checked) {
    for (; n < span.from; ++n) {
      field.advance();
    }
    for (; n <= span.to; ++n) {
      ASSERT_EQ(placed(field), field_of(n)) << "line " << n;
      ASSERT_EQ(field.length(), field_of(n).size()) << "line " << n;
      field.advance();
    }
  }
}

} // namespace
