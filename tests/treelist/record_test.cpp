/*
 * Checks how a file name is split in two and which bytes a listing record comes to. A record's
 * directory has to be escaped with append_quoted before write_record gets it, while write_record
 * itself splits, normalises and escapes the name. Most record tests go through record_of, which
 * does that escaping; the last one calls write_record directly with several records and buffer
 * sizes. Output is gathered in a memory sink and compared whole, so a stray or missing byte shows.
 */
#include "record.h"

#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::DosDate;
using platform::make_dos_date;

// The search for the dot starts at the second character, so in "..two" the dot at index 1 cuts and
// leaves "." and "two". Everything after the cut is extension, further dots included. "trailing."
// and "noext" both end up with an empty extension.
TEST(SplitName, CutsAtTheFirstDotThatDoesNotBeginTheName) {
  struct Case {
    const char* full;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"README.TXT", "README", "TXT"},
      {"archive.tar.gz", "archive", "tar.gz"},
      {"noext", "noext", ""},
      {".bashrc", ".bashrc", ""},
      {".config.old", ".config", "old"},
      {"..two", ".", "two"},
      {"trailing.", "trailing", ""},
      {"a.b.c.d", "a", "b.c.d"},
      {"x", "x", ""},
  };
  for (const Case& c : cases) {
    treelist::NameParts parts = treelist::split_name(c.full);
    EXPECT_EQ(parts.name, c.name) << c.full;
    EXPECT_EQ(parts.extension, c.extension) << c.full;
  }
}

// The record of a file whose directory, in `record`, is as it stands.
std::string record_of(treelist::ListingRecord record) {
  // append_quoted doubles quotes and replaces 0x1A but adds no surrounding quotes; write_record
  // puts those on. `record` is a copy, so the caller's table keeps the unescaped directory.
  std::string field;
  treelist::append_quoted(field, record.quoted_directory);
  record.quoted_directory = field;
  platform_testing::MemorySink sink;
  {
    // The writer is destroyed before the sink is read, since until then it may still hold bytes in
    // its buffer.
    platform::TextWriter out(sink);
    treelist::write_record(out, record);
  }
  return sink.data();
}

TEST(WriteRecord, WritesSixFieldsWithNormalisedNamesAndDates) {
  struct Case {
    const char* what;
    treelist::ListingRecord record;
    const char* expected;
  };
  // Years are written as years since 1900, so 1992 gives 92, 2000 gives 100 and 2107 gives 207. A
  // date word of 0 has month 0, day 0 and the DOS base year 1980. Only the first byte of a name is
  // raised and the other letters are lowered: ".Bashrc" becomes ".bashrc" because its first byte
  // is the dot.
  const Case cases[] = {
      {"a file in the search root",
       {"", "README.TXT", make_dos_date(1992, 6, 18), 1234},
       ",\"\",\"Readme\",\"txt\",06/18/92,1234\r\n"},
      {"a three-digit year and an empty extension",
       {"SUB/DEEP/", "NOTES", make_dos_date(2000, 1, 5), 0},
       ",\"SUB/DEEP/\",\"Notes\",\"\",01/05/100,0\r\n"},
      {"the directory keeps its case, the name does not",
       {"Old.Dir/", "mIxEd.TaR.Gz", make_dos_date(2010, 12, 31), 7},
       ",\"Old.Dir/\",\"Mixed\",\"tar.gz\",12/31/110,7\r\n"},
      {"a date word of 0", {"", "x", DosDate{0}, 1}, ",\"\",\"X\",\"\",00/00/80,1\r\n"},
      {"the last year a date word holds",
       {"", "x", make_dos_date(2107, 12, 31), 1},
       ",\"\",\"X\",\"\",12/31/207,1\r\n"},
      {"a size past 32 bits",
       {"", "big.bin", make_dos_date(1999, 2, 3), 3221225472u},
       ",\"\",\"Big\",\"bin\",02/03/99,3221225472\r\n"},
      {"the largest size",
       {"", "x", make_dos_date(1999, 2, 3), 18446744073709551615u},
       ",\"\",\"X\",\"\",02/03/99,18446744073709551615\r\n"},
      {"quotes are doubled in every quoted field",
       {"a\"b/", "say \"hi\", ok.\"q\"", make_dos_date(1992, 6, 18), 0},
       ",\"a\"\"b/\",\"Say \"\"hi\"\", ok\",\"\"\"q\"\"\",06/18/92,0\r\n"},
      {"a dotfile keeps its whole name",
       {"", ".Bashrc", make_dos_date(1992, 6, 18), 3},
       ",\"\",\".bashrc\",\"\",06/18/92,3\r\n"},
      {"a line break in a name stays the byte it is, inside its quotes",
       {"two\nlines\r/", "a\r\nb.c\nd", make_dos_date(1992, 6, 18), 5},
       ",\"two\nlines\r/\",\"A\r\nb\",\"c\nd\",06/18/92,5\r\n"},
      {"a 0x1A in any field is written as a space, where a text reader would stop",
       {"end\x1A/", "\x1Ago\x1A.b\x1A", make_dos_date(1992, 6, 18), 5},
       ",\"end /\",\" go \",\"b \",06/18/92,5\r\n"},
      {"bytes beyond ASCII pass unchanged",
       {"d\xC3\xA9j\xC3\xA0/", "\xC3\x89T\xC3\x89.TXT", make_dos_date(1992, 6, 18), 3},
       ",\"d\xC3\xA9j\xC3\xA0/\",\"\xC3\x89t\xC3\x89\",\"txt\",06/18/92,3\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record_of(c.record), c.expected) << c.what;
  }
}

// Sizes are written by the number of digits they have, each way to its
// edges: no leading zero and none lost within.
TEST(WriteRecord, WritesEverySizeInPlainDecimal) {
  // Neighbours such as 9 and 10 or 999 and 1000 sit on either side of a new digit; 101, 1009 and
  // 10001 have zeros inside that must survive. The last value is the largest of 64 bits, with 20
  // digits.
  const std::uint64_t sizes[] = {0,
                                 5,
                                 9,
                                 10,
                                 99,
                                 100,
                                 101,
                                 999,
                                 1000,
                                 1009,
                                 9999,
                                 10000,
                                 10001,
                                 100000,
                                 4294967295u,
                                 4294967296u,
                                 18446744073709551615u};
  for (std::uint64_t size : sizes) {
    EXPECT_EQ(record_of({"", "x", DosDate{0}, size}), ",\"\",\"X\",\"\",00/00/80," + std::to_string(size) + "\r\n")
        << size;
  }
}

// A record is put together in the writer's buffer when the buffer can hold
// the longest it could be, and goes out from a copy of its own otherwise; the
// bytes are the same either way, and records that straddle a flush lose none.
TEST(WriteRecord, IsTheSameWhateverRoomTheWriterHas) {
  // 304 characters, which become 305 in `long_field` because the one quote is doubled. The other
  // directories below hold nothing to escape and are passed as they are.
  const std::string long_directory = std::string(300, 'd') + "\"q\n/";
  std::string long_field;
  treelist::append_quoted(long_field, long_directory);
  const treelist::ListingRecord records[] = {
      {"", "README.TXT", make_dos_date(1992, 6, 18), 1234},
      {long_field, "a\x1A.Tx\"T", make_dos_date(2000, 1, 5), 4294967296u},
      {"SUB/", "x", DosDate{0}, 0},
  };
  const std::string expected = ",\"\",\"Readme\",\"txt\",06/18/92,1234\r\n"
                               ",\"" +
                               std::string(300, 'd') +
                               "\"\"q\n/\",\"A \",\"tx\"\"t\",01/05/100,4294967296\r\n"
                               ",\"SUB/\",\"X\",\"\",00/00/80,0\r\n";
  // The three records take 34, 344 and 27 bytes. A buffer of 2 is shorter than each of them, 50
  // and 64 cannot hold the second, and 4096 has room for all 405 bytes.
  for (std::size_t buffer_size : {std::size_t{2}, std::size_t{50}, std::size_t{64}, std::size_t{4096}}) {
    platform_testing::MemorySink sink;
    {
      platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, buffer_size);
      for (const treelist::ListingRecord& record : records) {
        treelist::write_record(out, record);
      }
    }
    EXPECT_EQ(sink.data(), expected) << "a buffer of " << buffer_size;
  }
}

} // namespace
