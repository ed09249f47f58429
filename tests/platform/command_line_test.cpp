/*
 * Checks, from tables of lines, how a raw command line is taken apart: after_program_name cuts off
 * the program's name, and split_command_line cuts text into arguments. The rest after a name keeps
 * its leading blank, which the splitting skips.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct SplitCase {
  const char* line;
  Words expected;
};

TEST(SplitCommandLine, SeparatorsQuotesAndBackslashes) {
  // In the row with My Files, the second of the two last backslashes joins the quote to make a
  // literal quote. The stretch is thus never closed and runs to the end of the line, giving C:\My
  // Files\".
  const SplitCase cases[] = {
      {"", {}},
      {" \t\r ", {}},
      {"14 LEDGER.SC", {"14", "LEDGER.SC"}},
      {"  1 \t out.txt\r\r..  ", {"1", "out.txt", ".."}},
      {"\"Ledger update script\"", {"Ledger update script"}},
      {"\"a\tb\rc\"", {"a\tb\rc"}},
      // A quote ends the argument in progress on both sides of its stretch.
      {"ab\"cd\"ef", {"ab", "cd", "ef"}},
      {"x\"\"y", {"x", "y"}},
      {"\"\"", {}},
      {"1 \"\" 2", {"1", "2"}},
      {"\"unclosed stretch ", {"unclosed stretch "}},
      {"\\\"", {"\""}},
      {"say\\\"hi\\\"", {"say\"hi\""}},
      {"\"in \\\" quotes\"", {"in \" quotes"}},
      // Only the backslash right before the quote is taken.
      {"a\\\\\"b", {"a\\\"b"}},
      {"C:\\DATA\\ D:\\", {"C:\\DATA\\", "D:\\"}},
      {"\"C:\\My Files\\\\\"",
       {
           "C:\\My Files\\\"",
       }},
      {"end\\", {"end\\"}},
      {"caf\xC3\xA9 \xE2\x94\x80", {"caf\xC3\xA9", "\xE2\x94\x80"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::split_command_line(c.line), c.expected) << '[' << c.line << ']';
  }
}

struct NameCase {
  const char* line;
  const char* rest;
};

TEST(AfterProgramName, PlainOrQuotedName) {
  // A quoted name ends at its closing quote even with no blank after it, so x 1 is left in the
  // fourth row; an unclosed one takes the whole line.
  const NameCase cases[] = {
      {"paginate.exe 14 a.sc", " 14 a.sc"},
      {"paginate.exe\t14", "\t14"},
      {"\"C:\\Program Files\\paginate.exe\" 14", " 14"},
      {"\"C:\\odd name\"x 1", "x 1"},
      {"treelist", ""},
      {"\"unclosed name", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::after_program_name(c.line), c.rest) << '[' << c.line << ']';
  }
}

} // namespace
