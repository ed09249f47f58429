#include "header.h"

#include "object_codes.h"
#include "platform/ascii_case.h"
#include "platform/dos_path.h"

#include <algorithm>
#include <charconv>

namespace paginate {

namespace {

constexpr std::string_view kTitleStart = "PARADOX ";
constexpr std::string_view kMonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";

// A line feed, carriage return or form feed in the file name or the
// description would add a line (or a page) to every page header, so the page
// would outgrow its 63 lines, and a 0x1A would end the output there for every
// reader that takes it as the end of a text file; each shows as a space instead.
std::string one_line(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '\n' || c == '\r' || c == '\f' || c == '\x1A') {
      c = ' ';
    }
  }
  return result;
}

// The decimal digits of `value`, filled on the left with `fill` up to `width`
// columns; a longer number takes the room it needs.
std::string padded_number(std::uint64_t value, std::size_t width, char fill) {
  char digits[20];
  auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  std::string text(count < width ? width - count : 0, fill);
  text.append(digits, count);
  return text;
}

} // namespace

std::string normalised_path(std::string_view file_name, const platform::PathStyle& system) {
  platform::PathStyle split = platform::kDosNameStyle;
  split.limits.path = system.limits.path;
  split.limits.directory = system.limits.directory;
  platform::PathParts parts = platform::split_path(file_name, split);
  parts.drive = platform::lower(parts.drive);
  parts.directory = platform::lower(parts.directory);
  parts.name = platform::capitalized(parts.name);
  parts.extension = platform::lower(parts.extension);
  return platform::merge_path(parts, system.separator);
}

std::string_view shown_path(std::string_view path, std::size_t width) {
  if (path.size() <= width) {
    return path;
  }
  std::size_t start = path.size() - width;
  std::size_t separator = path.find_first_of("\\/", start);
  if (separator == std::string_view::npos) {
    // No whole name fits: the end of the path, where the file name is, is
    // the part worth showing.
    return path.substr(start);
  }
  return path.substr(separator + 1);
}

std::string date_field(platform::DosDate date) {
  int month = date.month();
  // A month the word cannot name keeps its three columns and says so.
  std::string_view name = month >= 1 && month <= 12 ? kMonthNames.substr(static_cast<std::size_t>(month - 1) * 3, 3)
                                                    : std::string_view("???");
  std::string text = padded_number(static_cast<std::uint64_t>(date.day()), 2, ' ');
  text += '-';
  text += name;
  text += '-';
  text += padded_number(static_cast<std::uint64_t>(date.year()), 4, '0');
  return text;
}

PageHeader::PageHeader(int object_code, std::string_view file_name, std::string_view description,
                       platform::DosDate date, const platform::PathStyle& system) {
  std::string title(kTitleStart);
  title += type_word(object_code);
  // The description lines up under the path.
  const int indent = static_cast<int>(title.size()) + 2;

  const std::string path = one_line(normalised_path(file_name, system));
  auto width = static_cast<std::size_t>(kTitleAndPathWidth - indent);
  std::string_view shown = shown_path(path, width);

  line_start_ = title;
  line_start_ += ": ";
  line_start_ += shown;
  line_start_.append(width - shown.size(), ' ');
  line_start_ += ' ';
  line_start_ += date_field(date);
  line_start_ += " Page:";

  if (!description.empty()) {
    // The description is cut where its line would pass the page's width.
    auto room = static_cast<std::size_t>(kLineWidth - indent);
    description_line_.assign(static_cast<std::size_t>(indent), ' ');
    description_line_ += one_line(description.substr(0, std::min(description.size(), room)));
    description_line_ += '\n';
  }
}

void PageHeader::place(std::uint64_t page, platform::TextRoom& room) const {
  // Neither part holds a line feed: the path and the description are one
  // line each.
  room.copy(line_start_.data(), line_start_.size());
  char digits[kMostPageDigits];
  auto count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, page).ptr - digits);
  for (std::size_t fill = count; fill < 4; ++fill) {
    room.put(' ');
  }
  room.copy(digits, count);
  room.end_line();
  if (!description_line_.empty()) {
    room.copy(description_line_.data(), description_line_.size() - 1);
    room.end_line();
  }
  room.end_line();
}

std::string PageHeader::line(std::uint64_t page) const {
  std::string text = line_start_ + padded_number(page, 4, ' ');
  text += '\n';
  return text;
}

} // namespace paginate
