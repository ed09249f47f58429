#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace platform_testing {

// What a text-mode writer makes of `text`: every LF as CR LF.
inline std::string crlf(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '\n') {
      result += '\r';
    }
    result += c;
  }
  return result;
}

// The whole file as bytes; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or empties the file and writes `data` into it as it stands.
inline void write_file(const std::string& path, std::string_view data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Offset, hex and printable text of `data` from `from` up to `to`, 16 bytes a row.
inline std::string hex_rows(std::string_view data, std::size_t from, std::size_t to) {
  std::ostringstream text;
  char piece[24];
  for (std::size_t row = from; row < to && row < data.size(); row += 16) {
    std::snprintf(piece, sizeof piece, "%06zx", row);
    text << "  " << piece << ":";
    std::string shown;
    for (std::size_t i = row; i < row + 16 && i < data.size(); ++i) {
      std::snprintf(piece, sizeof piece, " %02x", static_cast<unsigned char>(data[i]));
      text << piece;
      shown += (data[i] >= 0x20 && data[i] < 0x7F) ? data[i] : '.';
    }
    text << "  " << shown << "\n";
  }
  return text.str();
}

// Empty when both are equal; otherwise the offset of the first difference and
// a hex dump of both sides around it.
inline std::string byte_difference(std::string_view actual, std::string_view expected) {
  if (actual == expected) {
    return {};
  }
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    ++at;
  }
  std::size_t from = at < 32 ? 0 : (at - 32) / 16 * 16;
  std::ostringstream text;
  text << "first difference at byte " << at << " (expected " << expected.size() << " bytes, got " << actual.size()
       << ")\nexpected:\n"
       << hex_rows(expected, from, at + 48) << "actual:\n"
       << hex_rows(actual, from, at + 48);
  return text.str();
}

} // namespace platform_testing
