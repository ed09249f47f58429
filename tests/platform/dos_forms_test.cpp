// The DOS backend's pure pieces, which need no DOS to be checked: the
// command tail, the forms of drives, directories and stored names, the ids
// of places, and the entry of a find record.
#include "dos_forms.h"
#include "find_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::dos::FindRecord;

// Builds a 128-byte tail: the length in byte 0, the text from byte 1 on, zeros after it. The
// length is taken as given and not worked out from the text, so a case can state one that
// disagrees with it. Text past 127 characters is cut.
std::vector<std::uint8_t> tail_of(std::uint8_t length, const std::string& text) {
  std::vector<std::uint8_t> tail(128, 0);
  tail[0] = length;
  for (std::size_t i = 0; i < text.size() && i + 1 < tail.size(); ++i) {
    tail[i + 1] = static_cast<std::uint8_t>(text[i]);
  }
  return tail;
}

TEST(DosCommandTail, SplitsTheTextUpToItsLengthOrItsCr) {
  struct Case {
    std::uint8_t length;
    std::string text;
    std::vector<std::string> arguments;
  };
  // The case with the backslash expects a single argument, a"b: the backslash makes the quote
  // after it an ordinary character, and the empty pair of quotes at the end gives no argument.
  const Case cases[] = {
      {0, "", {}},
      {0, " 14 LEDGER.SC\r", {}},
      {37, " 14 LEDGER.SC \"Ledger update script\"\r", {"14", "LEDGER.SC", "Ledger update script"}},
      // The length byte counts the text; the CR after it is not counted.
      {6, " 1 OUT.TXT\r", {"1", "OUT"}},
      // A CR inside the counted text ends it all the same.
      {12, " 1 O\r.TXT X\r", {"1", "O"}},
      {9, " a\\\"b \"\"\r", {"a\"b"}},
      {7, "\t0\tL \t\r", {"0", "L"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::dos::tail_arguments(tail_of(c.length, c.text)), c.arguments) << c.text;
  }
}

TEST(DosCommandTail, ALengthPastTheTailReadsNoFurtherThanTheTail) {
  // The length byte claims 255, but only 127 bytes follow it, so the one argument must stop at
  // 127.
  std::vector<std::uint8_t> tail = tail_of(255, std::string(127, 'x'));
  std::vector<std::string> arguments = platform::dos::tail_arguments(tail);
  ASSERT_EQ(arguments.size(), 1u);
  EXPECT_EQ(arguments[0].size(), 127u);
  // Here the bound is the vector's own size, not 128: length 200 with two bytes behind it gives
  // "ab". The empty vector below has not even a length byte to read.
  std::vector<std::uint8_t> short_tail{200, 'a', 'b'};
  EXPECT_EQ(platform::dos::tail_arguments(short_tail), std::vector<std::string>{"ab"});
  EXPECT_TRUE(platform::dos::tail_arguments({}).empty());
}

TEST(DosForms, DriveNumbersAndAbsoluteForms) {
  // Drives count from 1 for A in either case, so C is 3 and z is 26. Zero means the path names no
  // drive: "1:" has no letter, and "C" has no colon.
  EXPECT_EQ(platform::dos::drive_number("C:\\DATA"), 3);
  EXPECT_EQ(platform::dos::drive_number("a:"), 1);
  EXPECT_EQ(platform::dos::drive_number("z:x"), 26);
  EXPECT_EQ(platform::dos::drive_number("\\DATA"), 0);
  EXPECT_EQ(platform::dos::drive_number("1:"), 0);
  EXPECT_EQ(platform::dos::drive_number("C"), 0);
  EXPECT_EQ(platform::dos::absolute_form(3, ""), "C:\\");
  EXPECT_EQ(platform::dos::absolute_form(4, "DATA\\OLD"), "D:\\DATA\\OLD");
}

TEST(DosForms, PathToEnterKeepsTheRootsBackslash) {
  // A trailing separator goes unless the path is a root. A path of three characters keeps it even
  // when it is no root, so "ab/" stays while "abc/" becomes "abc". A bare drive or an empty path
  // gains a dot.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\", "C:\\"},
      {"\\", "\\"},
      {"C:\\DATA\\", "C:\\DATA"},
      {"SUB\\", "SUB"},
      {"C:\\DATA", "C:\\DATA"},
      {"D:", "D:."},
      {"", "."},
      {"..", ".."},
      {"A:\\", "A:\\"},
      {"ab/", "ab/"},
      {"abc/", "abc"},
      {"D:SUB\\", "D:SUB"},
  };
  for (const auto& [path, entered] : cases) {
    EXPECT_EQ(platform::dos::path_to_enter(path), entered) << path;
  }
}

TEST(DosForms, StoredNamesAreCutToEightAndThreeInUpperCase) {
  const std::string deep = std::string(90, 'd') + "\\f.c";
  // What stands before the last backslash, slash or colon is dropped, then stem and extension are
  // cut apart: "averylongname.text" gives AVERYLON and TEX. A dot with nothing after it goes too.
  const std::pair<std::string, const char*> cases[] = {
      {"out.txt", "OUT.TXT"},
      {"C:\\DATA\\averylongname.text", "AVERYLON.TEX"},
      {"LIST.", "LIST"},
      {"list", "LIST"},
      {"D:list.csv", "LIST.CSV"},
      {".\\sub/Mixed.Cs", "MIXED.CS"},
      {deep, "F.C"},
  };
  for (const auto& [path, stored] : cases) {
    EXPECT_EQ(platform::dos::stored_name(path), stored) << path;
  }
}

FindRecord record_with(const std::string& name, std::uint8_t attributes) {
  FindRecord record{};
  // A filler other than zero makes a field read from the wrong place show up as a wrong value.
  record.fill(0xEE); // the search state and whatever the system left after the name
  record[21] = attributes;
  record[22] = 0x34; // time 0x1234
  record[23] = 0x12;
  // 0x18D2 is 12 * 512 + 6 * 32 + 18: years since 1980, month and day.
  record[24] = 0xD2; // date 0x18D2: 18 June 1992
  record[25] = 0x18;
  record[26] = 0x78; // size 0x12345678
  record[27] = 0x56;
  record[28] = 0x34;
  record[29] = 0x12;
  for (std::size_t i = 0; i < 13; ++i) {
    record[30 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
  }
  return record;
}

TEST(DosFindRecord, TheEntryIsReadFromItsFixedPlaces) {
  platform::FindEntry entry;
  // The old name must be replaced. The entry's name points into the record and owns nothing, so
  // the record has to outlive the entry.
  entry.name = "LEFT.OVR";
  const FindRecord record = record_with("README.TXT", 0x21);
  platform::dos::read_found_entry(record, entry); // the name is the record's own bytes
  EXPECT_EQ(entry.name.data(), reinterpret_cast<const char*>(record.data() + 30));
  EXPECT_EQ(entry.name, "README.TXT");
  EXPECT_EQ(entry.attributes, 0x21);
  EXPECT_EQ(entry.time, 0x1234);
  EXPECT_EQ(entry.date.word, 0x18D2);
  EXPECT_EQ(entry.date.year(), 1992);
  EXPECT_EQ(entry.size, 0x12345678u);
  EXPECT_FALSE(platform::dos::is_dot_entry(record_with("README.TXT", 0x21)));
  EXPECT_TRUE(platform::dos::is_dot_entry(record_with("..", 0x10)));
  EXPECT_TRUE(platform::dos::is_dot_entry(record_with(".", 0x10)));
}

TEST(DosFindRecord, ANameThatFillsItsFieldEndsThere) {
  FindRecord record = record_with("ABCDEFGH.IJK", 0x20);
  // The twelve characters fill bytes 30 to 41, and this one takes the place of the closing zero in
  // byte 42. The reader must stop after 13 bytes by count.
  record[42] = 'X'; // no terminator in the last byte
  platform::FindEntry entry;
  platform::dos::read_found_entry(record, entry);
  EXPECT_EQ(entry.name, "ABCDEFGH.IJKX");
  EXPECT_EQ(entry.name.size(), 13u);
}

} // namespace
