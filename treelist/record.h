#pragma once

#include "platform/dos_date.h"
#include "platform/text_stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace treelist {

// A file name cut into the name and extension fields of a listing record.
struct NameParts {
  std::string_view name;
  std::string_view extension;
};

// Splits at the first dot that is not the name's first character, so a
// dotfile keeps its whole name and "archive.tar.gz" gives "archive" and
// "tar.gz".
NameParts split_name(std::string_view full_name);

// Appends `text` to a quoted field as a record writes it (its quotes left
// out). The directory field is the same for every file of a directory, so
// the walk quotes each directory's name once, as it enters it, rather than
// the whole path again for each of its records.
void append_quoted(std::string& field, std::string_view text);

// What one listing record says about one file.
struct ListingRecord {
  // Relative to the search root, ending in the system's separator, or
  // empty; as append_quoted puts it together.
  std::string_view quoted_directory;
  std::string_view file_name; // the full name, split and case-normalised here
  platform::DosDate date;
  std::uint64_t size = 0;
};

// Writes one line: an empty field, the quoted directory, name and extension,
// the date as MM/DD/YY (the year less 1900, so 2000 is 100) and the size.
// A double quote inside a quoted field is written twice (append_quoted).
void write_record(platform::TextWriter& out, const ListingRecord& record);

} // namespace treelist
