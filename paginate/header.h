#pragma once

#include "platform/dos_date.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace paginate {

// Every line of a page, the header's own lines included, fits this width;
// only the header line of page 10000 and later grows past it.
inline constexpr int kLineWidth = 80;

// Columns that the header title, its separator and the path field take
// together, so the date always begins at the same column.
inline constexpr int kTitleAndPathWidth = 58;

// The page header, composed once per run and written at the top of every page
// with the page number filled in.
class PageHeader {
public:
  PageHeader(int object_code, std::string_view file_name, std::string_view description, platform::DosDate date);

  // The header line of `page`, its line feed included.
  std::string line(std::uint64_t page) const;
  // The description line with its line feed, or empty when there is none.
  const std::string& description_line() const { return description_line_; }
  // Lines the header takes on every page: header line, description line
  // when there is one, and the empty line.
  int line_count() const { return description_line_.empty() ? 2 : 3; }

private:
  std::string line_start_; // the header line up to and including " Page:"
  std::string description_line_;
};

// The file name with its drive and directory in lower case, the name
// capitalised and the extension in lower case, the name and extension cut as
// the old system cut them.
std::string normalised_path(std::string_view file_name);

// The tail of `path` shown in a field of `width` columns: the whole path when
// it fits, otherwise the whole directory names and the file name after the
// first separator at or after position size - width.
std::string_view shown_path(std::string_view path, std::size_t width);

// Day, month and year as "dd-Mon-yyyy", eleven columns.
std::string date_field(platform::DosDate date);

} // namespace paginate
