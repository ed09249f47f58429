#include "record.h"

#include "platform/ascii_case.h"

#include <charconv>
#include <cstring>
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

// A quoted field, its bytes changed as a listing keeps them: a double quote
// written twice; a 0x1A, which would end the listing there for every reader
// that takes it as the end of a text file, as a space; a line feed as the
// one byte it is, since as CR LF it would read back as a name holding a CR
// that the file's name does not have. `lower` puts ASCII letters in lower
// case.
char* quoted_bytes(char* o, const char* text, const char* end, bool lower) {
  for (; text != end; ++text) {
    char c = lower ? platform::to_lower(*text) : *text;
    if (c == '"') {
      *o++ = '"';
    } else if (c == '\x1A') {
      c = ' ';
    }
    *o++ = c;
  }
  return o;
}

// The directory field, which keeps its case: copied in one piece when it
// holds no byte to change, as nearly every directory does.
char* quoted_directory(char* o, std::string_view text) {
  *o++ = '"';
  if (std::memchr(text.data(), '"', text.size()) == nullptr && std::memchr(text.data(), '\x1A', text.size()) == nullptr) {
    std::memcpy(o, text.data(), text.size());
    o += text.size();
  } else {
    o = quoted_bytes(o, text.data(), text.data() + text.size(), false);
  }
  *o++ = '"';
  return o;
}

char* two_digits(char* o, unsigned value) {
  *o++ = static_cast<char>('0' + value / 10 % 10);
  *o++ = static_cast<char>('0' + value % 10);
  return o;
}

// The size in decimal. One that fits 32 bits is worked out in 32 bits,
// which a 16-bit system's processor divides in one instruction where a
// 64-bit division is a long routine per digit.
char* decimal(char* o, std::uint64_t value) {
  if (value > 0xFFFFFFFFU) {
    return std::to_chars(o, o + 20, value).ptr;
  }
  auto rest = static_cast<std::uint32_t>(value);
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (count != 0) {
    *o++ = digits[--count];
  }
  return o;
}

// The longest record of these fields: every byte of the names doubled, and
// the fixed part (commas, quotes, a date of nine, a size of 20, CR LF).
std::size_t longest_record(const ListingRecord& record) {
  constexpr std::size_t kFixed = 1 + 3 * 3 + 9 + 1 + 20 + 2;
  return 2 * (record.directory.size() + record.file_name.size()) + kFixed;
}

// Writes the record at `o`, which has room for longest_record; gives its end.
char* format_record(char* o, const ListingRecord& record) {
  NameParts parts = split_name(record.file_name);
  *o++ = ',';
  o = quoted_directory(o, record.directory);
  *o++ = ',';
  *o++ = '"';
  if (!parts.name.empty()) {
    const char* name = parts.name.data();
    char first = platform::to_upper(*name);
    o = quoted_bytes(o, &first, &first + 1, false);
    o = quoted_bytes(o, name + 1, name + parts.name.size(), true);
  }
  *o++ = '"';
  *o++ = ',';
  *o++ = '"';
  o = quoted_bytes(o, parts.extension.data(), parts.extension.data() + parts.extension.size(), true);
  *o++ = '"';
  *o++ = ',';

  // The fields of the date word are written as they stand, unchecked; the
  // year field counts from 1980 and is shown counting from 1900.
  o = two_digits(o, static_cast<unsigned>(record.date.month()));
  *o++ = '/';
  o = two_digits(o, static_cast<unsigned>(record.date.day()));
  *o++ = '/';
  auto year = static_cast<unsigned>(record.date.year() - 1900);
  if (year >= 100) {
    *o++ = static_cast<char>('0' + year / 100);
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
