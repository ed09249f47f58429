#include "header.h"
#include "object_codes.h"
#include "platform/dos_date.h"

#include <gtest/gtest.h>

namespace {

using paginate::PageHeader;
using platform::make_dos_date;

const platform::DosDate kJune18 = make_dos_date(1992, 6, 18);

TEST(ObjectCodes, TypeWordsAndNumberingFollowTheTable) {
  const std::string_view words[] = {"Table", "Form", "Report",        "Script",    "Library",
                                    "Graph", "",     "Other paradox", "Other file"};
  for (int code = 1; code <= 9; ++code) {
    EXPECT_EQ(paginate::type_word(code), words[code - 1]) << code;
    EXPECT_EQ(paginate::type_word(code + 10), words[code - 1]) << code + 10;
    EXPECT_FALSE(paginate::numbers_lines(code));
    EXPECT_TRUE(paginate::numbers_lines(code + 10));
  }
  EXPECT_EQ(paginate::type_word(10), "");
  EXPECT_FALSE(paginate::numbers_lines(10));
  for (int code : {0, 20, -3}) {
    EXPECT_FALSE(paginate::is_valid_object_code(code)) << code;
  }
  for (int code = 1; code <= 19; ++code) {
    EXPECT_EQ(paginate::is_script(code), code == 4 || code == 14) << code;
  }
}

// A bare name, a deep path cut to the path field, a drive with a directory and
// a drive alone: every header line is 80 columns and a line feed.
TEST(PageHeader, LineAndDescriptionForEachShapeOfPath) {
  struct Case {
    int code;
    std::string file_name;
    std::string description;
    platform::DosDate date;
    std::string line;
    std::string description_line;
  };
  const Case cases[] = {
      {1, "CUSTOMER.DB", "", kJune18, "PARADOX Table: Customer.db" + std::string(32, ' ') + " 18-Jun-1992 Page:   1\n",
       ""},
      {18, "C:\\APPS\\LEDGER\\ACCOUNTS\\REPORTS\\MONTHLY\\SALESREP.R1", "Monthly sales", kJune18,
       "PARADOX Other paradox: reports\\monthly\\Salesrep.r1" + std::string(8, ' ') + " 18-Jun-1992 Page:   1\n",
       std::string(23, ' ') + "Monthly sales\n"},
      {14, "b:\\Scripts\\MAIN.SC", "Main menu", make_dos_date(1993, 1, 5),
       "PARADOX Script: b:\\scripts\\Main.sc" + std::string(24, ' ') + "  5-Jan-1993 Page:   1\n",
       std::string(16, ' ') + "Main menu\n"},
      {10, "D:NOTES.TXT", "", kJune18, "PARADOX : d:Notes.txt" + std::string(37, ' ') + " 18-Jun-1992 Page:   1\n", ""},
  };
  for (const auto& c : cases) {
    PageHeader header(c.code, c.file_name, c.description, c.date, platform::kPosixPathStyle);
    EXPECT_EQ(header.line(1), c.line) << c.file_name;
    EXPECT_EQ(header.line(1).size(), 81u) << c.file_name;
    EXPECT_EQ(header.description_line(), c.description_line) << c.file_name;
    EXPECT_EQ(header.line_count(), c.description.empty() ? 2 : 3) << c.file_name;
  }
}

TEST(PageHeader, NormalisedPath) {
  struct Case {
    std::string file_name;
    std::string expected;
  };
  const Case cases[] = {
      {"customer.db", "Customer.db"},
      {"LONGFILENAME.TEXT", "Longfile.tex"}, // cut as the old system cut them
      {"/Home/User/MyScript.SC", "/home/user/Myscript.sc"},
      {"Reports/", "reports/"},
      {"  spaced.txt", "Spaced.txt"},
      {"noext", "Noext"},
      {".profile", ".pro"},                          // all extension, cut as extensions are
      {"dir.d/Äpfel.TXT", "dir.d/\xc3\x84pfel.txt"}, // only ASCII letters change case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paginate::normalised_path(c.file_name, platform::kPosixPathStyle), c.expected) << c.file_name;
  }
}

// "C:\" or "c:\", `count` times `letter`, a backslash and `name`.
std::string rooted(char drive, std::size_t count, char letter, std::string_view name) {
  std::string path(1, drive);
  path.append(":\\").append(count, letter).append("\\").append(name);
  return path;
}

TEST(PageHeader, OnTheOldSystemThePathAndItsDirectoryAreCutAtItsLimits) {
  const std::string deep = rooted('C', 70, 'D', "FILE.TXT");
  // The whole path is cut at 80 first, which leaves the extension ".T"; the
  // directory then keeps 65 characters, cut inside its name, which the
  // separator ends.
  EXPECT_EQ(paginate::normalised_path(deep, platform::kDosPathStyle), rooted('c', 64, 'd', "File.t"));
  EXPECT_EQ(paginate::normalised_path(rooted('C', 60, 'D', "FILE.TXT"), platform::kDosPathStyle),
            rooted('c', 60, 'd', "File.txt"));
  // Hosts without such limits keep the whole path.
  EXPECT_EQ(paginate::normalised_path(deep, platform::kPosixPathStyle), rooted('c', 70, 'd', "File.txt"));
}

TEST(PageHeader, ShownPathKeepsWholeTrailingNames) {
  struct Case {
    std::string path;
    std::size_t width;
    std::string expected;
  };
  const Case cases[] = {
      {"abc\\def\\Ghi.txt", 15, "abc\\def\\Ghi.txt"},            // exactly the width: whole
      {"xabc\\def\\Ghi.txt", 15, "def\\Ghi.txt"},                // one more: shortened at the next separator
      {"abc\\def\\Ghi.txt", 12, "def\\Ghi.txt"},                 // the character at L - W is itself a separator
      {"/usr/local/share/doc/Readme.txt", 20, "doc/Readme.txt"}, // "/" as "\"
      {"a/b\\c/d/Eee.txt", 10, "d/Eee.txt"},
      {"0123456789abcdef", 10, "6789abcdef"}, // no separator: the tail that fits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paginate::shown_path(c.path, c.width), c.expected) << c.path;
  }
}

TEST(PageHeader, LongPathsFitTheFieldAndTheDateStaysInPlace) {
  std::string deep = "/srv";
  for (int i = 0; i < 12; ++i) {
    deep += "/level" + std::to_string(i);
  }
  PageHeader header(9, deep + "/listing.txt", "", kJune18, platform::kPosixPathStyle);
  EXPECT_GT(paginate::normalised_path(deep + "/listing.txt", platform::kPosixPathStyle).size(), 79u)
      << "the path text is not cut on this system";
  std::string line = header.line(7);
  EXPECT_EQ(line, "PARADOX Other file: level9/level10/level11/Listing.txt     18-Jun-1992 Page:   7\n");
  EXPECT_EQ(line.substr(59, 11), "18-Jun-1992");
}

TEST(PageHeader, DateField) {
  struct Case {
    std::uint16_t word;
    std::string expected;
  };
  // A month the word cannot name shows as "???". It is joined on because
  // "??-" in one literal is a trigraph, which the compilers warn about even
  // where they ignore it.
  const std::string no_month = "???";
  const Case cases[] = {
      {make_dos_date(1992, 6, 18).word, "18-Jun-1992"},
      {make_dos_date(1980, 1, 1).word, " 1-Jan-1980"},
      {make_dos_date(2107, 12, 31).word, "31-Dec-2107"},
      {static_cast<std::uint16_t>((12 << 9) | (0 << 5) | 9), " 9-" + no_month + "-1992"},  // month 0
      {static_cast<std::uint16_t>((12 << 9) | (13 << 5) | 9), " 9-" + no_month + "-1992"}, // month 13
      {static_cast<std::uint16_t>((12 << 9) | (15 << 5) | 0), " 0-" + no_month + "-1992"}, // day 0, month 15
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paginate::date_field(platform::DosDate{c.word}), c.expected) << c.word;
  }
}

TEST(PageHeader, PageNumbersGrowPastFourDigits) {
  PageHeader header(1, "A.TXT", "", kJune18, platform::kPosixPathStyle);
  EXPECT_EQ(header.line(9999).size(), 81u);
  EXPECT_EQ(header.line(9999).substr(70), " Page:9999\n");
  EXPECT_EQ(header.line(10000).substr(70), " Page:10000\n");
  EXPECT_EQ(header.line(40000).substr(70), " Page:40000\n") << "no 16-bit wrap to negative";
}

TEST(PageHeader, DescriptionIsCutToTheLineWidthAndNeverInterpreted) {
  std::string long_text(100, 'd');
  PageHeader table(1, "A.TXT", long_text, kJune18, platform::kPosixPathStyle); // indent 15
  EXPECT_EQ(table.description_line(), std::string(15, ' ') + std::string(65, 'd') + "\n");
  PageHeader other(18, "A.TXT", std::string(57, 'x'), kJune18, platform::kPosixPathStyle); // indent 23: 57 fit exactly
  EXPECT_EQ(other.description_line(), std::string(23, ' ') + std::string(57, 'x') + "\n");

  PageHeader percent(9, "100%.TXT", "50% done %s %d", kJune18, platform::kPosixPathStyle);
  EXPECT_EQ(percent.line(1).substr(0, 28), "PARADOX Other file: 100%.txt");
  EXPECT_EQ(percent.description_line(), std::string(20, ' ') + "50% done %s %d\n");
}

// A line break or form feed in either text would give every page header an
// extra line, and the page more than 63 lines; a 0x1A would end the output
// for a reader of text files.
TEST(PageHeader, LineBreaksAndEndOfFileBytesInTheTextsShowAsSpaces) {
  PageHeader header(1, "A\nB\rC\x1A.T\fX", "two\nlines\r\fhere\x1Agone", kJune18, platform::kPosixPathStyle);
  EXPECT_EQ(header.line(1).substr(0, 26), "PARADOX Table: A b c .t x ");
  EXPECT_EQ(header.line(1).find('\n'), 80u);
  EXPECT_EQ(header.description_line(), std::string(15, ' ') + "two lines  here gone\n");
  EXPECT_EQ(header.line_count(), 3);
}

} // namespace
