// The listing record writer on arbitrary directories, names, dates and sizes.
// Every record is read back with a plain CSV reader (quoted fields, doubled
// quotes, line breaks inside quotes, CR LF at the end of a record) and must
// give the fields that the record was made from, each 0x1A as a space. No
// 0x1A may be written, since a text-mode reader would stop there.
//
// Input: date word (two bytes), size (eight bytes), then records of a
// directory and a name (each a length byte and its bytes) to the end.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"
#include "record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A 0x1A in a name is written as a space, so that no reader of text files
// stops at it; it reads back as one.
std::string as_written(std::string text) {
  for (char& c : text) {
    if (c == '\x1A') {
      c = ' ';
    }
  }
  return text;
}

// The six fields a record of `directory` and `file_name` stands for.
std::vector<std::string> fields_of(const std::string& directory, const std::string& file_name, platform::DosDate date,
                                   std::uint64_t size) {
  std::size_t dot = file_name.size() > 1 ? file_name.find('.', 1) : std::string::npos;
  std::string name = file_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    name[i] = i == 0 ? upper(name[i]) : lower(name[i]);
  }
  for (char& c : extension) {
    c = lower(c);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.month(), date.day(), date.year() - 1900);
  std::string size_text = std::to_string(size);
  return {"", as_written(directory), as_written(name), as_written(extension), text, size_text};
}

// Reads CSV records as RFC 4180 has them. Unquoted fields may not hold a
// quote, a quoted field must close before a comma or the record's end, and
// every record ends in CR LF; anything else fails the read.
class CsvReader {
public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  bool at_end() const { return position_ == text_.size(); }

  bool record(std::vector<std::string>& fields) {
    fields.clear();
    while (true) {
      std::string field;
      if (position_ < text_.size() && text_[position_] == '"') {
        ++position_;
        while (true) {
          if (position_ == text_.size()) {
            return false;
          }
          char c = text_[position_++];
          if (c == '"') {
            if (position_ < text_.size() && text_[position_] == '"') {
              field += '"';
              ++position_;
              continue;
            }
            break;
          }
          field += c;
        }
      } else {
        while (position_ < text_.size() && text_[position_] != ',' && text_[position_] != '\r') {
          if (text_[position_] == '"' || text_[position_] == '\n') {
            return false;
          }
          field += text_[position_++];
        }
      }
      fields.push_back(field);
      if (position_ < text_.size() && text_[position_] == ',') {
        ++position_;
        continue;
      }
      if (text_.substr(position_, 2) == "\r\n") {
        position_ += 2;
        return true;
      }
      return false;
    }
  }

private:
  std::string_view text_;
  std::size_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  auto date_word = static_cast<std::uint16_t>(input.byte() << 8U | input.byte());
  std::uint64_t file_size = 0;
  for (int i = 0; i < 8; ++i) {
    file_size = file_size << 8U | input.byte();
  }
  platform::DosDate date{date_word};

  std::vector<std::vector<std::string>> expected;
  platform_testing::MemorySink sink;
  {
    platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, 64);
    do {
      std::string directory = input.text();
      std::string name = input.text();
      std::string field;
      treelist::append_quoted(field, directory);
      treelist::write_record(out, treelist::ListingRecord{field, name, date, file_size});
      expected.push_back(fields_of(directory, name, date, file_size));
      ++file_size;
    } while (!input.empty());
    FUZZ_CHECK(out.flush());
  }

  FUZZ_CHECK(sink.data().find('\x1A') == std::string::npos);
  CsvReader reader(sink.data());
  std::vector<std::string> fields;
  for (const auto& record : expected) {
    FUZZ_CHECK(reader.record(fields));
    FUZZ_CHECK(fields == record);
  }
  FUZZ_CHECK(reader.at_end());
  return 0;
}
