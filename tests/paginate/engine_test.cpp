/*
 * Feeds listings held in memory to the paginating engine and compares what comes out with pages
 * put together by hand. A case goes through `check` to `paginate_bytes`, which joins source,
 * reader, engine, writer and sink and returns the result twice, raw and with plain line feeds. The
 * expected text comes from the header and number-field builders, so it must use the same name,
 * date and path style as the run itself. The last two tests work without the case table: one
 * breaks the input off with a read error, the other measures random listings line by line.
 */
#include "engine.h"
#include "header.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace {

using paginate::PageHeader;
using platform_testing::MemorySink;
using platform_testing::MemorySource;

// Fixed, because the headers the engine writes and the ones expected are both made from it;
// today's date could change between the two.
const platform::DosDate kDate = platform::make_dos_date(1992, 6, 18);

// Both forms are kept because the folded text is easier to compare, while line ends and runs with
// other buffer sizes have to be judged on the raw bytes.
struct Output {
  std::string bytes; // as written, CR LF line ends
  std::string text;  // with every CR LF back to LF
};

// `chunk` is how much the source hands over at a time, and the two buffer sizes belong to the
// reader and the writer. The defaults suit the plain cases; the random test varies them to show
// that the output stays the same.
Output paginate_bytes(const std::string& input, bool numbered, const std::string& description = "",
                      std::size_t chunk = 4096, std::size_t reader_buffer = platform::stream_buffer_size(),
                      std::size_t writer_buffer = platform::stream_buffer_size()) {
  // The 11 and the 1 must match those in `numbered_header_of` and `header_of`, or every expected
  // header differs from the written one.
  PageHeader header(numbered ? 11 : 1, "T.TXT", description, kDate, platform::kPosixPathStyle);
  MemorySource source(input, chunk);
  platform::TextReader reader(source, reader_buffer);
  MemorySink sink;
  {
    // The inner scope ends the writer's life before the sink is read, so nothing can still be
    // waiting in its buffer when the bytes are copied out.
    platform::TextWriter writer(sink, platform::TextWriter::Buffering::kBuffered, writer_buffer);
    paginate::paginate_text(reader, header, numbered, writer);
  }
  Output out{sink.data(), {}};
  for (std::size_t i = 0; i < out.bytes.size(); ++i) {
    // Only a CR directly before a line feed is dropped: "a\r\nb" becomes "a\nb". A stray CR stays
    // in the text and makes the comparison fail.
    if (out.bytes[i] == '\r' && i + 1 < out.bytes.size() && out.bytes[i + 1] == '\n') {
      continue;
    }
    out.text += out.bytes[i];
  }
  return out;
}

// The page header of `page` as the engine must write it, the form feed before
// it included from page 2 on.
std::string header_of(int page, const std::string& description = "") {
  // The expected header comes from the same class that the engine is given, so these tests settle
  // where headers stand and how many lines they take, not their wording.
  PageHeader header(1, "T.TXT", description, kDate, platform::kPosixPathStyle);
  // The form feed here is the break before a page. The one that closes the whole output is not
  // included, which is why the expected texts add a "\f" of their own at the end.
  std::string text = page > 1 ? "\f" : "";
  text += header.line(static_cast<std::uint64_t>(page));
  text += header.description_line();
  text += '\n';
  return text;
}

// The same for the numbered twin, whose header differs only in the type word.
std::string numbered_header_of(int page) {
  PageHeader header(11, "T.TXT", "", kDate, platform::kPosixPathStyle);
  std::string text = page > 1 ? "\f" : "";
  text += header.line(static_cast<std::uint64_t>(page));
  text += '\n';
  return text;
}

// Five right-aligned digits and a blank, so 7 gives "    7 " and text starts at column 6. From
// 100000 on the field grows to seven columns, since the width is only a minimum.
std::string number_field(int line) {
  char field[16];
  std::snprintf(field, sizeof field, "%5d ", line);
  return field;
}

std::string repeated(std::size_t n, char c = ' ') { return std::string(n, c); }

// Both ends are included: 1 to 60 gives the sixty numbered "x" lines that leave room for one more
// on a page without a description.
std::string numbered_lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += number_field(i) + "x\n";
  }
  return text;
}

// `expected` is written with plain line feeds, and `id` is what a failure prints to tell which row
// of a table went wrong.
struct Case {
  const char* id;
  bool numbered;
  std::string description;
  std::string input;
  std::string expected;
};

// The comparison uses folded text, in which a bare line feed looks just like a CR LF, so the raw
// bytes need the second pass. A failed ASSERT leaves only this function, and the caller's loop
// goes on to its next case.
void check(const Case& c) {
  Output out = paginate_bytes(c.input, c.numbered, c.description);
  EXPECT_EQ(out.text, c.expected) << c.id;
  for (std::size_t i = 0; i < out.bytes.size(); ++i) {
    if (out.bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && out.bytes[i - 1] == '\r') << c.id << ": every line feed goes out as CR LF";
    }
  }
}

// A page has 63 lines. The header takes two of them, or three with a description, which leaves 61
// or 60 for the listing.
TEST(Engine, PagesAndFormFeeds) {
  const std::string line = "line\n";
  auto lines = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      text += line;
    }
    return text;
  };
  // A form feed from the input breaks the page only once there is more to print: "abc\n\f" ends
  // with a single form feed, and three in a row make one break. It does not end the input line, so
  // "abc\fdef" shows line number 1 on both pages.
  const Case cases[] = {
      {"empty input: the header and one form feed", false, "", "", header_of(1) + "\f"},
      {"0x1A first ends the data", false, "", "\x1a more", header_of(1) + "\f"},
      {"CRs never reach the engine", false, "", "a\r\nb\r\n", header_of(1) + "a\nb\n\f"},
      {"61 lines fill page 1 exactly", false, "", lines(61), header_of(1) + lines(61) + "\f"},
      {"the 62nd line starts page 2", false, "", lines(62), header_of(1) + lines(61) + header_of(2) + line + "\f"},
      {"with a description 60 lines fill a page", false, "About", lines(60), header_of(1, "About") + lines(60) + "\f"},
      {"with a description the 61st starts page 2", false, "About", lines(61),
       header_of(1, "About") + lines(60) + header_of(2, "About") + line + "\f"},
      {"a last line without its line feed", false, "", "abc", header_of(1) + "abc\f"},
      {"form feed first: page 1 holds only its header", false, "", "\fabc\n", header_of(1) + header_of(2) + "abc\n\f"},
      {"form feed last opens no empty page", false, "", "abc\n\f", header_of(1) + "abc\n\f"},
      {"form feeds in a row make one break", false, "", "a\n\f\f\fb\n", header_of(1) + "a\n" + header_of(2) + "b\n\f"},
      {"a form feed after a full page makes no second break", false, "", lines(61) + "\fz\n",
       header_of(1) + lines(61) + header_of(2) + "z\n\f"},
      {"form feed mid-line, numbered: same line number on the next page", true, "", "abc\fdef\n",
       numbered_header_of(1) + number_field(1) + "abc" + numbered_header_of(2) + number_field(1) + "def\n\f"},
      // The text after a form feed begins its page at the start of a line.
      {"numbered: after 74 characters and a form feed the text goes behind the line number", true, "",
       repeated(74, 'a') + "\fy",
       numbered_header_of(1) + number_field(1) + repeated(74, 'a') + numbered_header_of(2) + number_field(1) + "y\f"},
      {"after 80 characters and a form feed the text begins at column 0", false, "", repeated(80, 'a') + "\fy",
       header_of(1) + repeated(80, 'a') + header_of(2) + "y\f"},
      {"a tab after a form feed gets the 8 spaces of a line start", false, "", repeated(30, 'a') + "\f\ty",
       header_of(1) + repeated(30, 'a') + header_of(2) + repeated(8) + "y\f"},
      {"numbered: a tab after a form feed puts the text at column 14", true, "", repeated(30, 'a') + "\f\ty",
       numbered_header_of(1) + number_field(1) + repeated(30, 'a') + numbered_header_of(2) + number_field(1) +
           repeated(8) + "y\f"},
  };
  for (const auto& c : cases) {
    check(c);
  }
}

TEST(Engine, WrapAndTabs) {
  // A line is 80 columns wide, and the number field or the continuation indent takes six, leaving
  // 74. After 73 characters a tab stands at column 79 and is worth seven spaces: one ends the line
  // and six follow the indent. After 74 the line is already full, and the tab gives two spaces
  // behind the indent, from column 6 to 8.
  const Case cases[] = {
      {"80 characters are one line", false, "", repeated(80, 'a') + "\n", header_of(1) + repeated(80, 'a') + "\n\f"},
      {"the 81st character wraps to column 0", false, "", repeated(81, 'a') + "\nb",
       header_of(1) + repeated(80, 'a') + "\na\nb\f"},
      {"numbered: the 75th character goes behind the indent", true, "", repeated(75, 'a') + "\nb\n",
       numbered_header_of(1) + number_field(1) + repeated(74, 'a') + "\n" + repeated(6) + "a\n" + number_field(2) +
           "b\n\f"},
      {"numbered: an empty line is its number field", true, "", "\n\n",
       numbered_header_of(1) + number_field(1) + "\n" + number_field(2) + "\n\f"},
      {"numbered: a tab first reaches column 14", true, "", "\tx\n",
       numbered_header_of(1) + number_field(1) + repeated(8) + "x\n\f"},
      {"numbered: a tab at column 7 gives 7 spaces", true, "", "a\tx\n",
       numbered_header_of(1) + number_field(1) + "a" + repeated(7) + "x\n\f"},
      {"numbered: 74 characters then a tab", true, "", repeated(74, 'a') + "\tx",
       numbered_header_of(1) + number_field(1) + repeated(74, 'a') + "\n" + repeated(6) + repeated(2) + "x\f"},
      {"numbered: 73 characters then a tab crosses the wrap", true, "", repeated(73, 'a') + "\tx",
       numbered_header_of(1) + number_field(1) + repeated(73, 'a') + " \n" + repeated(6) + repeated(6) + "x\f"},
      {"a tab at column 72 fills the line; a line feed then adds no empty line", false, "", repeated(72, 'a') + "\t\nb",
       header_of(1) + repeated(72, 'a') + repeated(8) + "\nb\f"},
      {"a tab at column 79 fills the line; the next character wraps", false, "", repeated(79, 'a') + "\tx",
       header_of(1) + repeated(79, 'a') + " \nx\f"},
      {"a tab after a full line gets 8 spaces on the continuation", false, "", repeated(80, 'a') + "\tx",
       header_of(1) + repeated(80, 'a') + "\n" + repeated(8) + "x\f"},
      {"an overstruck character takes one column", false, "", "x\b_" + repeated(79, 'b') + "c",
       header_of(1) + "x\b_" + repeated(79, 'b') + "\nc\f"},
      {"control and high bytes take one column each", false, "", repeated(1, '\x1b') + repeated(78, 'c') + "\xff\x01",
       header_of(1) + "\x1b" + repeated(78, 'c') + "\xff\n\x01\f"},
  };
  for (const auto& c : cases) {
    check(c);
  }
  // 60 short lines and then an 81-character line: its 81st character is the
  // 62nd output line and goes to page 2.
  std::string sixty;
  for (int i = 0; i < 60; ++i) {
    sixty += "s\n";
  }
  // Two header lines, sixty short ones and the first 80 characters make 63, so the single
  // character left over opens page 2.
  check({"a continuation line counts toward the 63", false, "", sixty + repeated(81, 'a') + "\n",
         header_of(1) + sixty + repeated(80, 'a') + "\n" + header_of(2) + "a\n\f"});
}

// Where the old steps let the column leave the text area or lose count of it.
TEST(Engine, ColumnStaysInTheTextArea) {
  std::string sixty;
  for (int i = 0; i < 60; ++i) {
    sixty += "x\n";
  }
  // Wrapping waits for the next character, so a backspace after 80 characters still acts on the
  // full line. On a continuation line the first backspace goes from column 7 to 6 and is written,
  // the second is dropped: "a\b\bX" comes out as "a\bX". When a wrap coincides with a page break,
  // the new page repeats the line number in place of the indent, as with number 61 here.
  const Case cases[] = {
      {"a backspace at column 0 is dropped", false, "", "\b\bab\n", header_of(1) + "ab\n\f"},
      {"numbered: a backspace before the text brings no second line number", true, "", "\b\bab\n",
       numbered_header_of(1) + number_field(1) + "ab\n\f"},
      {"numbered: a backspace on a continuation line stops at the indent", true, "", repeated(75, 'a') + "\b\bX\n",
       numbered_header_of(1) + number_field(1) + repeated(74, 'a') + "\n" + repeated(6) + "a\bX\n\f"},
      {"a backspace right after a form feed has nothing to step back over", true, "", "ab\f\bc\n",
       numbered_header_of(1) + number_field(1) + "ab" + numbered_header_of(2) + number_field(1) + "c\n\f"},
      {"a backspace at the wrap column steps back into the line", false, "", repeated(80, 'a') + "\b_\n",
       header_of(1) + repeated(80, 'a') + "\b_\n\f"},
      {"numbered: a wrap that fills the page goes on behind the line number", true, "",
       sixty + repeated(75, 'a') + "\n",
       numbered_header_of(1) + numbered_lines(1, 60) + number_field(61) + repeated(74, 'a') + "\n" +
           numbered_header_of(2) + number_field(61) + "a\n\f"},
      {"numbered: a tab's spaces that cross a page break", true, "", sixty + repeated(73, 'a') + "\tx\n",
       numbered_header_of(1) + numbered_lines(1, 60) + number_field(61) + repeated(73, 'a') + " \n" +
           numbered_header_of(2) + number_field(61) + repeated(6) + "x\n\f"},
  };
  for (const auto& c : cases) {
    check(c);
  }
}

// The seven-column field leaves 73 columns for text, while the continuation indent stays at six:
// 80 characters split into 73 and 7, and 90 into 73 and 17.
TEST(Engine, LineNumbersPastFiveDigitsTakeTheColumnsTheyNeed) {
  std::string input;
  for (int i = 0; i < 100000; ++i) {
    input += '\n';
  }
  input += repeated(80, 'z') + "\n";
  // The continuation indent, not the wider field, is where a backspace stops.
  input += repeated(73, 'y') + "y\b\bx\n";
  // Lines after them, so that they are not the last bytes the engine has.
  input += repeated(90, 'w') + "\n" + repeated(90, 'w') + "\n";
  Output out = paginate_bytes(input, true);
  std::size_t last = out.text.rfind("100001 ");
  ASSERT_NE(last, std::string::npos);
  // The 100001st line: a seven-column field, 73 characters, then the wrap.
  EXPECT_EQ(out.text.substr(last), "100001 " + repeated(73, 'z') + "\n" + repeated(6) + repeated(7, 'z') + "\n" +
                                       "100002 " + repeated(73, 'y') + "\n" + repeated(6) + "y\bx\n" + "100003 " +
                                       repeated(73, 'w') + "\n" + repeated(6) + repeated(17, 'w') + "\n" + "100004 " +
                                       repeated(73, 'w') + "\n" + repeated(6) + repeated(17, 'w') + "\n\f");
  EXPECT_NE(out.text.find("\n99999 \n100000 \n"), std::string::npos);
}

// The engine ends the pages where the input broke off; telling the user is
// the caller's part, through the reader's failed().
TEST(Engine, ReadErrorEndsTheInputWithTheFinalFormFeed) {
  PageHeader header(1, "T.TXT", "", kDate, platform::kPosixPathStyle);
  // The source delivers two bytes at a time and fails after six, "abc\nde", in the middle of the
  // second line. The part of that line already read must still be printed.
  MemorySource source("abc\ndef\nghi\n", 2, 6);
  platform::TextReader reader(source, 4);
  MemorySink sink;
  {
    platform::TextWriter writer(sink);
    paginate::paginate_text(reader, header, false, writer);
  }
  EXPECT_TRUE(reader.failed());
  std::string expected;
  // The sink holds raw output, so the expected text gets its CR LF ends here instead of the output
  // being folded.
  for (char c : header_of(1) + "abc\nde\f") {
    expected += c == '\n' ? "\r\n" : std::string(1, c);
  }
  EXPECT_EQ(sink.data(), expected);
}

// Physical columns of a printed line: a backspace steps back one column.
struct LineCheck {
  int widest = 0;
  bool backspace_left_text = false;
};

// `text_start` is the first column that text may use. A backspace at or before it sets the flag,
// since it would move into the number field or off the line. With 6, "      a\bX" is fine: the
// backspace is met at column 7, and the widest column is 7.
LineCheck measure(const std::string& line, int text_start) {
  LineCheck result;
  int column = 0;
  for (char c : line) {
    if (c == '\b') {
      if (column <= text_start) {
        result.backspace_left_text = true;
      }
      column = column > 0 ? column - 1 : 0;
    } else {
      ++column;
    }
    result.widest = std::max(result.widest, column);
  }
  return result;
}

// Random listings full of tabs, backspaces, form feeds and long lines: every
// page keeps 63 lines, no line is wider than 80 columns, and the output does
// not depend on how the input arrives or how large the output buffer is.
TEST(Engine, RandomListingsKeepThePageShape) {
  std::mt19937 random(1992); // NOLINT(cert-msc32-c,cert-msc51-cpp): a fixed seed keeps failures reproducible
  const std::string alphabet = "abcdefghij    \t\t\n\n\b\f\r\x1b\xe9";
  for (int round = 0; round < 300; ++round) {
    std::string input;
    // Now and then the lines where the numbers grow from five digits to six.
    if (round % 30 == 29) {
      input.assign(99'990, '\n');
    }
    std::size_t length = random() % 3000;
    for (std::size_t i = 0; i < length; ++i) {
      // Long runs of ordinary text now and then, so lines pass the wrap.
      if (random() % 50 == 0) {
        input += std::string(random() % 200, 'L');
      }
      input += alphabet[random() % alphabet.size()];
    }
    // Numbering alternates and a description comes every third round, so any six rounds in a row
    // cover all four combinations.
    bool numbered = round % 2 == 0;
    std::string description = round % 3 == 0 ? "Random listing" : "";
    Output out = paginate_bytes(input, numbered, description);
    // Single bytes and pieces of seven, the latter larger than the five-byte reader buffer, put
    // the seams between reads at many different places in the listing.
    for (std::size_t chunk : {1u, 7u}) {
      ASSERT_EQ(paginate_bytes(input, numbered, description, chunk, 5).bytes, out.bytes) << "round " << round;
    }
    // Output buffers smaller than the pieces the engine writes in one move.
    for (std::size_t buffer : {16u, 50u}) {
      ASSERT_EQ(paginate_bytes(input, numbered, description, 4096, platform::stream_buffer_size(), buffer).bytes,
                out.bytes)
          << "round " << round << " output buffer " << buffer;
    }

    std::stringstream pages(out.text);
    std::string page;
    int page_count = 0;
    // Splitting at form feeds gives the pages. The output ends with one, so no empty page is
    // counted after it.
    while (std::getline(pages, page, '\f')) {
      ++page_count;
      std::stringstream lines(page);
      std::string line;
      int line_count = 0;
      while (std::getline(lines, line, '\n')) {
        ++line_count;
        // Header lines carry no number field, so a backspace limit of 6 applies only below them,
        // and only in numbered listings.
        bool body = line_count > (description.empty() ? 2 : 3);
        LineCheck check = measure(line, numbered && body ? 6 : 0);
        ASSERT_LE(check.widest, 80) << "round " << round << " page " << page_count << " line " << line_count;
        ASSERT_FALSE(check.backspace_left_text)
            << "round " << round << " page " << page_count << " line " << line_count;
      }
      // An upper limit only, as form feeds and the end of the input leave shorter pages.
      ASSERT_LE(line_count, 63) << "round " << round << " page " << page_count;
    }
  }
}

} // namespace
