#pragma once

#include "platform/dos_date.h"
#include "platform/path_style.h"
#include "platform/text_stream.h"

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
  // `system` is the style of the file system the file was opened on, whose
  // limits cut the path and its directory (see normalised_path).
  PageHeader(int object_code, std::string_view file_name, std::string_view description, platform::DosDate date,
             const platform::PathStyle& system);

  // The header line of `page`, its line feed included.
  std::string line(std::uint64_t page) const;
  // The top of `page` as a page begins with it: the header line, the
  // description line and the empty line, placed in `room` with nothing
  // composed again; at most most_placed() bytes.
  void place(std::uint64_t page, platform::TextRoom& room) const;
  std::size_t most_placed() const { return line_start_.size() + kMostPageDigits + description_line_.size() + 5; }
  // The description line with its line feed, or empty when there is none.
  const std::string& description_line() const { return description_line_; }
  // Lines the header takes on every page: header line, description line
  // when there is one, and the empty line.
  int line_count() const { return description_line_.empty() ? 2 : 3; }

private:
  static constexpr std::size_t kMostPageDigits = 20;
  std::string line_start_; // the header line up to and including " Page:"
  std::string description_line_;
};

// The file name with its drive and directory in lower case, the name
// capitalised and the extension in lower case, the name and extension cut as
// the old system cut them. The whole path and its directory are cut at the
// limits of `system`, the file system the file was opened on (none on most;
// 80 and 65 on the old system), and a directory cut inside a name is joined
// to the name by that system's separator.
std::string normalised_path(std::string_view file_name, const platform::PathStyle& system);

// The tail of `path` shown in a field of `width` columns: the whole path when
// it fits, otherwise the whole directory names and the file name after the
// first separator at or after position size - width.
std::string_view shown_path(std::string_view path, std::size_t width);

// Day, month and year as "dd-Mon-yyyy", eleven columns.
std::string date_field(platform::DosDate date);

} // namespace paginate
