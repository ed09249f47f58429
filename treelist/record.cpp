#include "record.h"

#include "platform/ascii_case.h"

#include <charconv>

namespace treelist {

NameParts split_name(std::string_view full_name) {
  std::size_t dot = full_name.size() > 1 ? full_name.find('.', 1) : std::string_view::npos;
  if (dot == std::string_view::npos) {
    return NameParts{full_name, {}};
  }
  return NameParts{full_name.substr(0, dot), full_name.substr(dot + 1)};
}

namespace {

enum class Case { kKept, kLower, kCapitalized };

// A quoted field; characters go one by one so that the case change and the
// doubling of quotes cost no copy of the text.
void write_quoted(platform::TextWriter& out, std::string_view text, Case change) {
  out.put('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (change == Case::kLower || (change == Case::kCapitalized && i > 0)) {
      c = platform::to_lower(c);
    } else if (change == Case::kCapitalized) {
      c = platform::to_upper(c);
    }
    if (c == '"') {
      out.put('"');
    }
    // A line feed in a name is part of the field: written as CR LF, it would
    // read back as a name holding a CR that the file's name does not have.
    // A 0x1A would end the listing there for every reader that takes it as
    // the end of a text file, so it goes out as a space.
    if (c == '\x1A') {
      out.put(' ');
    } else if (c == '\n') {
      out.put_unconverted(c);
    } else {
      out.put(c);
    }
  }
  out.put('"');
}

void write_two_digits(platform::TextWriter& out, int value) {
  out.put(static_cast<char>('0' + value / 10 % 10));
  out.put(static_cast<char>('0' + value % 10));
}

} // namespace

void write_record(platform::TextWriter& out, const ListingRecord& record) {
  NameParts parts = split_name(record.file_name);
  out.put(',');
  write_quoted(out, record.directory, Case::kKept);
  out.put(',');
  write_quoted(out, parts.name, Case::kCapitalized);
  out.put(',');
  write_quoted(out, parts.extension, Case::kLower);
  out.put(',');

  // The fields of the date word are written as they stand, unchecked; the
  // year field counts from 1980 and is shown counting from 1900.
  write_two_digits(out, record.date.month());
  out.put('/');
  write_two_digits(out, record.date.day());
  out.put('/');
  int year = record.date.year() - 1900;
  if (year >= 100) {
    out.put(static_cast<char>('0' + year / 100));
  }
  write_two_digits(out, year);
  out.put(',');

  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, record.size).ptr;
  out.write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  out.put('\n');
}

} // namespace treelist
