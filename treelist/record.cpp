#include "record.h"

#include "platform/ascii_case.h"

#include <array>
#include <charconv>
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
// than the walk. The bytes go out as they stand, so the line ends with its
// CR LF here.

// A byte of a quoted field, as a listing keeps it: a double quote written
// twice; a 0x1A, which would end the listing there for every reader that
// takes it as the end of a text file, as a space; a line feed as the one
// byte it is, since as CR LF it would read back as a name holding a CR that
// the file's name does not have.
inline char* quoted_byte(char* o, char c) {
  // Both bytes to change lie below every letter and digit.
  if (static_cast<unsigned char>(c) > '"') {
    *o++ = c;
    return o;
  }
  if (c == '"') {
    *o++ = '"';
  } else if (c == '\x1A') {
    c = ' ';
  }
  *o++ = c;
  return o;
}

// "00" to "99", two digits a value below 100.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

char* two_digits(char* o, unsigned value) {
  o[0] = kDigitPairs[2 * value];
  o[1] = kDigitPairs[2 * value + 1];
  return o + 2;
}

// The size in decimal. One that fits 32 bits is worked out in 32 bits,
// which a 16-bit system's processor divides in one instruction where a
// 64-bit division is a long routine per digit; two digits a division.
char* decimal(char* o, std::uint64_t value) {
  if (value > 0xFFFFFFFFU) {
    return std::to_chars(o, o + 20, value).ptr;
  }
  auto rest = static_cast<std::uint32_t>(value);
  std::size_t length = 1;
  for (std::uint32_t power = 10; length < 10 && rest >= power; power *= 10) {
    ++length;
  }
  char* end = o + length;
  while (rest >= 100) {
    std::uint32_t pair = rest % 100;
    rest /= 100;
    end = two_digits(end - 2, pair) - 2;
  }
  if (rest >= 10) {
    two_digits(o, rest);
  } else {
    *o = static_cast<char>('0' + rest);
  }
  return o + length;
}

// The longest record of these fields: every byte of the names doubled, and
// the fixed part (commas, quotes, a date of nine, a size of 20, CR LF).
std::size_t longest_record(const ListingRecord& record) {
  constexpr std::size_t kFixed = 1 + 3 * 3 + 9 + 1 + 20 + 2;
  return 2 * (record.directory.size() + record.file_name.size()) + kFixed;
}

// Writes the record at `o`, which has room for longest_record; gives its end.
// The name is cut where split_name cuts it, in the same pass that writes it.
char* format_record(char* o, const ListingRecord& record) {
  *o++ = ',';
  *o++ = '"';
  for (char c : record.directory) {
    o = quoted_byte(o, c);
  }
  *o++ = '"';
  *o++ = ',';
  *o++ = '"';
  const char* name = record.file_name.data();
  const char* end = name + record.file_name.size();
  if (name != end) {
    o = quoted_byte(o, platform::to_upper(*name++));
  }
  for (; name != end && *name != '.'; ++name) {
    o = quoted_byte(o, platform::to_lower(*name));
  }
  *o++ = '"';
  *o++ = ',';
  *o++ = '"';
  if (name != end) {
    ++name; // the dot between the fields
  }
  for (; name != end; ++name) {
    o = quoted_byte(o, platform::to_lower(*name));
  }
  *o++ = '"';
  *o++ = ',';

  // The fields of the date word are written as they stand, unchecked; the
  // year field counts from 1980 and is shown counting from 1900.
  o = two_digits(o, static_cast<unsigned>(record.date.month()));
  *o++ = '/';
  o = two_digits(o, static_cast<unsigned>(record.date.day()));
  *o++ = '/';
  auto year = static_cast<unsigned>(record.date.year() - 1900);
  if (year >= 200) {
    *o++ = '2';
    year -= 200;
  } else if (year >= 100) {
    *o++ = '1';
    year -= 100;
  }
  o = two_digits(o, year);
  *o++ = ',';
  o = decimal(o, record.size);
  *o++ = '\r';
  *o++ = '\n';
  return o;
}

} // namespace

void write_record(platform::TextWriter& out, const ListingRecord& record) {
  std::size_t longest = longest_record(record);
  if (char* room = out.reserve(longest)) {
    out.commit(static_cast<std::size_t>(format_record(room, record) - room));
    return;
  }
  // A record longer than the whole buffer goes out from a copy of its own.
  std::string whole(longest, '\0');
  std::size_t length = static_cast<std::size_t>(format_record(whole.data(), record) - whole.data());
  for (std::size_t i = 0; i < length; ++i) {
    out.put_unconverted(whole[i]);
  }
}

} // namespace treelist
