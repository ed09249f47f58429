#include "record.h"

#include "platform/ascii_case.h"

#include <array>
#include <charconv>
#include <memory>
#include <span>
#include <string>

namespace treelist {

NameParts split_name(std::string_view full_name) {
  std::size_t dot = full_name.size() > 1 ? full_name.find('.', 1) : std::string_view::npos;
  if (dot == std::string_view::npos) {
    return NameParts{full_name, {}};
  }
  return NameParts{full_name.substr(0, dot), full_name.substr(dot + 1)};
}

namespace {

// A record is put together straight in the writer's buffer, in one room
// reserved for the longest it can be, and never byte by byte through the
// stream: on the slowest systems the checks of a call per byte cost more
// than the walk.

// A byte of a quoted field, as a listing keeps it: a double quote written
// twice; a 0x1A, which would end the listing there for every reader that
// takes it as the end of a text file, as a space; a line feed as the one
// byte it is, since as CR LF it would read back as a name holding a CR that
// the file's name does not have.
inline void quoted_byte(platform::TextRoom& room, char c) {
  // The bytes to change lie below every letter and digit.
  if (static_cast<unsigned char>(c) > '"') {
    room.put(c);
    return;
  }
  if (c == '"') {
    room.put('"');
  } else if (c == '\x1A') {
    c = ' ';
  } else if (c == '\n') {
    room.put_unconverted(c);
    return;
  }
  room.put(c);
}

// Each byte of a name as its record shows it after the first, in lower
// case, in one look-up a byte; kTakeApart for the bytes that need more: the
// dot between name and extension and the bytes a quoted field changes.
constexpr char kTakeApart = '\0';
constexpr std::array<char, 256> kNameByte = [] {
  std::array<char, 256> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<char>(i);
    bytes[i] = c == '.' || c == '"' || c == '\x1A' || c == '\n' ? kTakeApart : platform::to_lower(c);
  }
  return bytes;
}();

// "00" to "99", two digits a value below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void two_digits(platform::TextRoom& room, unsigned value) { room.copy(&kDigitPairs[2 * value], 2); }

// A size past 32 bits, apart from the rest so that the rest keeps no 64-bit
// value on its stack, which a 16-bit build would realign for every record.
[[gnu::noinline]] void long_decimal(platform::TextRoom& room, std::uint64_t value) {
  char digits[20];
  room.copy(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// A value below 10,000, the size of most files, without leading zeros: one
// division, by a constant the compiler multiplies by, and two look-ups
// placed straight into the room.
inline void four_digits(platform::TextRoom& room, unsigned value) {
  unsigned high = value / 100;
  unsigned low = value - high * 100;
  if (high >= 10) {
    two_digits(room, high);
  } else if (high != 0) {
    room.put(static_cast<char>('0' + high));
  }
  if (high != 0 || low >= 10) {
    two_digits(room, low);
  } else {
    room.put(static_cast<char>('0' + low));
  }
}

// The size in decimal. One that fits 32 bits is worked out in 32 bits,
// which a 16-bit system's processor divides in one instruction where a
// 64-bit division is a long routine per digit; two digits a division.
void decimal(platform::TextRoom& room, std::uint64_t value) {
  if (value < 10000) {
    four_digits(room, static_cast<unsigned>(value));
    return;
  }
  if (value > 0xFFFFFFFFU) {
    long_decimal(room, value);
    return;
  }
  char digits[10];
  auto rest = static_cast<std::uint32_t>(value);
  char* start = digits + sizeof digits;
  while (rest >= 100) {
    std::uint32_t pair = rest % 100;
    rest /= 100;
    start -= 2;
    start[0] = kDigitPairs[2 * pair];
    start[1] = kDigitPairs[2 * pair + 1];
  }
  if (rest >= 10) {
    start -= 2;
    start[0] = kDigitPairs[2 * rest];
    start[1] = kDigitPairs[2 * rest + 1];
  } else {
    *--start = static_cast<char>('0' + rest);
  }
  room.copy(start, static_cast<std::size_t>(digits + sizeof digits - start));
}

// The longest record of these fields: every byte of the name doubled, and
// the fixed part (commas, quotes, a date of nine, a size of 20, the line end).
std::size_t longest_record(const ListingRecord& record) {
  constexpr std::size_t kFixed = 1 + 3 * 3 + 9 + 1 + 20 + 2;
  return record.quoted_directory.size() + 2 * record.file_name.size() + kFixed;
}

// Puts the record into `room`, which holds longest_record. The name is cut
// where split_name cuts it, in the same pass that writes it.
void format_record(platform::TextRoom& room, const ListingRecord& record) {
  room.put(',');
  room.put('"');
  room.copy_unconverted(record.quoted_directory.data(), record.quoted_directory.size());
  room.put('"');
  room.put(',');
  room.put('"');
  const char* name = record.file_name.data();
  const char* end = name + record.file_name.size();
  if (name != end) {
    char first = *name++;
    if (first >= 'A' && first <= 'Z') {
      room.put(first);
    } else {
      quoted_byte(room, platform::to_upper(first));
    }
  }
  for (; name != end; ++name) {
    char lowered = kNameByte[static_cast<unsigned char>(*name)];
    if (lowered != kTakeApart) {
      room.put(lowered);
    } else if (*name == '.') {
      break;
    } else {
      quoted_byte(room, *name);
    }
  }
  room.put('"');
  room.put(',');
  room.put('"');
  if (name != end) {
    ++name; // the dot between the fields
  }
  for (; name != end; ++name) {
    char lowered = kNameByte[static_cast<unsigned char>(*name)];
    if (lowered != kTakeApart) {
      room.put(lowered);
    } else {
      quoted_byte(room, *name);
    }
  }
  room.put('"');
  room.put(',');

  // The fields of the date word are written as they stand, unchecked; the
  // year field counts from 1980 and is shown counting from 1900.
  two_digits(room, static_cast<unsigned>(record.date.month()));
  room.put('/');
  two_digits(room, static_cast<unsigned>(record.date.day()));
  room.put('/');
  auto year = static_cast<unsigned>(record.date.year() - 1900);
  if (year >= 200) {
    room.put('2');
    year -= 200;
  } else if (year >= 100) {
    room.put('1');
    year -= 100;
  }
  two_digits(room, year);
  room.put(',');
  decimal(room, record.size);
  room.end_line();
}

} // namespace

void append_quoted(std::string& field, std::string_view text) {
  // Through the room and the rule of every other quoted byte, into the
  // string's own bytes: at most two for each.
  std::size_t at = field.size();
  field.resize(at + 2 * text.size());
  platform::TextRoom room(field.data() + at);
  for (char c : text) {
    quoted_byte(room, c);
  }
  field.resize(at + room.used());
}

void write_record(platform::TextWriter& out, const ListingRecord& record) {
  std::size_t longest = longest_record(record);
  // A record longer than the writer's whole buffer is put together in a
  // copy of its own, which the writer then sends.
  std::unique_ptr<char[]> spare;
  std::size_t spare_size = 0;
  if (longest > out.capacity()) {
    spare = std::make_unique<char[]>(longest);
    spare_size = longest;
  }
  platform::TextRoom room = out.reserve(longest, std::span<char>(spare.get(), spare_size));
  format_record(room, record);
  out.commit(room);
}

} // namespace treelist
