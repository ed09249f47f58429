// The pagination engine on arbitrary input bytes, object codes, file names
// and descriptions. The pages it writes are read back and checked against the
// page layout: headers rebuilt here from the layout rules, page and line
// sizes, form feeds, line numbers, every kept input byte in order, tab stops,
// and the start of a line for the text after a form feed.
//
// Input: object code byte, read chunk byte, output buffer byte, file name (length byte and
// bytes), description (length byte and bytes), then the text to paginate.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "engine.h"
#include "header.h"
#include "layout_scan.h"
#include "object_codes.h"
#include "platform/dos_date.h"
#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kPageLines = 63;
constexpr std::size_t kWidth = 80;
constexpr std::size_t kNumberField = 6;

// A fixed file date with a single-digit day, so the day's leading space is
// checked on every run.
const platform::DosDate kDate = platform::make_dos_date(1993, 1, 5);

std::string title_of(int code) {
  static const char* const words[] = {"Table", "Form", "Report",        "Script",     "Library",
                                      "Graph", "",     "Other paradox", "Other file", ""};
  return std::string("PARADOX ") + words[(code - 1) % 10];
}

// The bytes that would break a header line, or end the page file for a
// text-mode reader (0x1A), are shown as spaces.
std::string without_breaks(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\f' || c == '\x1a') {
      c = ' ';
    }
  }
  return text;
}

// The page header of `page`, built from the layout rules alone: title, ": ",
// the path field, the date, " Page:" and the number; then the description
// line when there is one, and the empty line.
std::string expected_header(int code, const std::string& path_text, const std::string& description, std::size_t page) {
  std::string title = title_of(code);
  std::size_t width = 58 - (title.size() + 2);
  std::string path = without_breaks(path_text);
  std::string shown = path;
  if (path.size() > width) {
    std::size_t start = path.size() - width;
    std::size_t separator = path.find_first_of("\\/", start);
    shown = separator == std::string::npos ? path.substr(start) : path.substr(separator + 1);
  }
  FUZZ_CHECK(shown.size() <= width);
  std::string header = title + ": " + shown + std::string(width - shown.size(), ' ') + "  5-Jan-1993 Page:";
  char number[32];
  std::snprintf(number, sizeof number, "%4zu\n", page);
  header += number;
  if (!description.empty()) {
    std::size_t indent = title.size() + 2;
    header += std::string(indent, ' ') + without_breaks(description.substr(0, kWidth - indent)) + "\n";
  }
  return header + "\n";
}

// A byte of the text that must reach the page bodies and can be told apart
// there, with the two bytes that the reader gave before it.
struct VisibleByte {
  char c;
  char before;
  char before_that;
};

bool is_visible(char c) { return c != '\n' && c != ' ' && c != '\b'; }

// What a text-mode reader gives, without the bytes that the layout turns
// into spacing, breaks or nothing.
std::vector<VisibleByte> visible_input(std::string_view text) {
  std::vector<VisibleByte> result;
  char before = '\n';
  char before_that = '\n';
  for (char c : text.substr(0, text.find('\x1A'))) {
    if (c == '\r') {
      continue;
    }
    if (is_visible(c) && c != '\f' && c != '\t') {
      result.push_back({c, before, before_that});
    }
    before_that = before;
    before = c;
  }
  return result;
}

// Where a visible byte landed: its page, the body line on it and the column.
struct Place {
  std::size_t page;
  std::size_t line;
  std::size_t column;
};

// The widest point that a body line reaches: a backspace steps back one
// column, every other byte takes one.
std::size_t line_width(std::string_view line) {
  std::size_t column = 0;
  std::size_t widest = 0;
  for (char c : line) {
    if (c == '\b') {
      column -= column > 0 ? 1 : 0;
    } else {
      ++column;
    }
    widest = column > widest ? column : widest;
  }
  return widest;
}

std::vector<std::string_view> lines_of(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    std::size_t end = body.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(body);
      break;
    }
    lines.push_back(body.substr(0, end));
    body.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  int code = static_cast<int>(input.number(18)) + 1;
  std::size_t chunk = input.number(255) + 1;
  // Output buffers from smaller than a header line to larger than a page.
  std::size_t out_buffer = 2 + input.number(255) * 32;
  std::string file_name = input.text();
  std::string description = input.text();
  std::string text = input.rest();
  bool numbered = paginate::numbers_lines(code);

  // The scan the build chose, against the rule, from each of the first
  // starts: the pages below show a wrong stop only where it moves a byte.
  for (std::size_t from = 0; from < text.size() && from < 64; ++from) {
    std::size_t stop = from;
    while (stop < text.size() && !paginate::is_stop_byte(static_cast<unsigned char>(text[stop]))) {
      ++stop;
    }
    FUZZ_CHECK(paginate::ordinary_run(text.data() + from, text.size() - from) == stop - from);
  }

  paginate::PageHeader header(code, file_name, description, kDate, platform::kPosixPathStyle);
  platform_testing::MemorySource source(text, chunk);
  platform_testing::MemorySink sink;
  {
    platform::TextReader reader(source, chunk + 7);
    platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, out_buffer);
    paginate::paginate_text(reader, header, numbered, out);
    FUZZ_CHECK(out.flush());
  }

  // Every CR on the output is the text-mode end of a line.
  std::string output;
  const std::string& raw = sink.data();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      FUZZ_CHECK(i + 1 < raw.size() && raw[i + 1] == '\n');
      continue;
    }
    output += raw[i];
  }

  // One form feed after every page, the last one included.
  FUZZ_CHECK(!output.empty() && output.back() == '\f');
  std::string visible_output;
  std::vector<Place> places;
  std::size_t last_number = 0;
  std::size_t page = 0;
  std::string_view rest(output);
  while (!rest.empty()) {
    ++page;
    std::size_t end = rest.find('\f');
    std::string_view page_text = rest.substr(0, end);
    rest.remove_prefix(end + 1);

    std::string page_header =
        expected_header(code, paginate::normalised_path(file_name, platform::kPosixPathStyle), description, page);
    FUZZ_CHECK(page_text.substr(0, page_header.size()) == page_header);
    std::string_view body = page_text.substr(page_header.size());
    // A page after the first starts only for a byte that goes on it.
    FUZZ_CHECK(page == 1 || !body.empty());

    std::vector<std::string_view> lines = lines_of(body);
    FUZZ_CHECK(static_cast<int>(lines.size()) + header.line_count() <= kPageLines);
    for (std::size_t line_index = 0; line_index < lines.size(); ++line_index) {
      std::string_view line = lines[line_index];
      FUZZ_CHECK(line_width(line) <= kWidth);
      if (numbered) {
        // Every line opens with its source line's number or the
        // continuation indent; numbers rise by one source line at a time.
        FUZZ_CHECK(line.size() >= kNumberField);
        std::string_view field = line.substr(0, kNumberField);
        if (field != "      ") {
          std::size_t digits = field.find_first_not_of(' ');
          FUZZ_CHECK(field.back() == ' ');
          std::size_t number = 0;
          for (std::size_t i = digits; i + 1 < kNumberField; ++i) {
            FUZZ_CHECK(field[i] >= '0' && field[i] <= '9');
            number = number * 10 + static_cast<std::size_t>(field[i] - '0');
          }
          FUZZ_CHECK(number >= 1 && (number == last_number || number == last_number + 1));
          last_number = number;
        } else {
          FUZZ_CHECK(last_number > 0);
        }
        line.remove_prefix(kNumberField);
      }
      std::size_t column = numbered ? kNumberField : 0;
      for (char c : line) {
        if (c == '\b') {
          column -= column > 0 ? 1 : 0;
          continue;
        }
        if (is_visible(c)) {
          visible_output += c;
          places.push_back({page, line_index, column});
        }
        ++column;
      }
    }
  }

  std::vector<VisibleByte> expected = visible_input(text);
  FUZZ_CHECK(visible_output.size() == expected.size());
  const std::size_t text_column = numbered ? kNumberField : 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const VisibleByte& byte = expected[i];
    const Place& place = places[i];
    FUZZ_CHECK(visible_output[i] == byte.c);
    // Tab stops lie every 8 columns; with numbering a tab's spaces may cross
    // the wrap and leave the text off them.
    if (!numbered && byte.before == '\t') {
      FUZZ_CHECK(place.column % 8 == 0);
    }
    // The text after a form feed opens its page at the start of a line, and
    // a tab there gets the spaces of a tab at the start of a line.
    bool opens_page = place.page > 1 && place.line == 0;
    if (byte.before == '\f') {
      FUZZ_CHECK(opens_page && place.column == text_column);
    }
    if (byte.before == '\t' && byte.before_that == '\f') {
      FUZZ_CHECK(opens_page && place.column == text_column + 8);
    }
  }
  return 0;
}
