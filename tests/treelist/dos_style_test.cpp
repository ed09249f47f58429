// The run on a file system in memory written the old system's way: drives,
// backslashes, each drive's own current directory, upper-case names and the
// old limits, so that the code for drives runs on every system. After every
// run each drive's current directory must be as it was.
#include "treelist.h"

#include "messages.h"
#include "platform_testing/bytes.h"
#include "platform_testing/memory_file_system.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform_testing::MemoryFileSystem;

// Each file gets the same date, the one `record` spells as 06/18/92, and its size follows from its
// text: `file("bb")` is expected as a record ending in 2.
platform_testing::FileInfo file(std::string data) {
  platform_testing::FileInfo info;
  info.data = std::move(data);
  info.date = platform::make_dos_date(1992, 6, 18);
  return info;
}

// The run starts in C:\WORK; D:'s own current directory is D:\DATA. D:\DEEP
// holds a file whose path just fits in 80 bytes, seven levels down, and one
// that does not, a level further. Both roots hold their drive's volume label.
void add_tree(MemoryFileSystem& fs) {
  // Both labels share this one entry. The attribute is what sets them apart from plain files:
  // without it, LEDGERS.92 would be an ordinary file in the root of D:, where the case for `D:\`
  // expects Root alone.
  platform_testing::FileInfo label = file("");
  label.attributes = platform::kAttrVolume;
  fs.add_file("C:\\SURVEYOR", label);
  fs.add_file("D:\\LEDGERS.92", label);
  fs.add_file("C:\\WORK\\A.TXT", file("a"));
  fs.add_file("C:\\WORK\\SUB\\B.TXT", file("bb"));
  fs.add_file("D:\\ROOT.TXT", file("r"));
  fs.add_file("D:\\DATA\\X.TXT", file("x"));
  fs.add_file("D:\\DATA\\SUB\\Y.DAT", file("yy"));
  fs.add_file("D:\\DATA\\SUB\\DEEP\\Z.DAT", file("zzz"));
  // Empty, but it has to exist for output files to be opened in it; the NOSUCH of the failing
  // cases is never added.
  fs.add_directory("D:\\OUT");
  std::string deep = "D:\\DEEP";
  // "D:\DEEP" is 7 bytes and each level adds 9, so the directory comes to 70; "\F.TXT" makes 76,
  // and a further "\EEEEEEEE" before the file makes 85.
  for (int level = 0; level < 7; ++level) {
    deep += "\\DDDDDDDD";
  }
  fs.add_file(deep + "\\F.TXT", file("f"));           // 76 bytes
  fs.add_file(deep + "\\EEEEEEEE\\G.TXT", file("g")); // 85 bytes
  // D: is not the current drive, so `D:SUB` can reach D:\DATA\SUB only through this setting. The
  // checks after each run compare against these same two directories.
  fs.set_drive_directory("D:\\DATA");
  fs.set_current_directory("C:\\WORK");
}

// The arguments go in as the listing spells them, with nothing converted: ROOT.TXT is expected as
// "Root" and "txt". The directory is relative to the search path, empty for the search path
// itself, and otherwise brings its own closing backslash.
std::string record(const char* directory, const char* name, const char* extension, int size) {
  return std::string(",\"") + directory + "\",\"" + name + "\",\"" + extension + "\",06/18/92," + std::to_string(size) +
         "\r\n";
}

TEST(TreelistDosStyle, DrivesBackslashesAndEachDrivesCurrentDirectory) {
  const std::string seven_levels = "DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD\\DDDDDDDD";
  struct Case {
    const char* what;
    // A first argument of "1" takes in the directories below the search path, "0" only the search
    // path itself. That is why the 76-byte path can be listed with "0" while the walk with "1"
    // runs into the 85-byte one.
    platform::Arguments arguments;
    std::string listing_path;           // absolute
    // An absent listing also stands for a failing run: the expected exit code is derived from it.
    std::optional<std::string> listing; // none: no file is left
    std::string err;
  };
  const Case cases[] = {
      {"D:SUB starts from D:'s own current directory; records below it end in a backslash",
       {"1", "D:\\OUT\\LIST.CSV", "D:SUB"},
       "D:\\OUT\\LIST.CSV",
       record("", "Y", "dat", 2) + record("DEEP\\", "Z", "dat", 3),
       ""},
      {"names are found whatever their case",
       {"1", "d:\\out\\list.csv", "d:sub"},
       "D:\\OUT\\LIST.CSV",
       record("", "Y", "dat", 2) + record("DEEP\\", "Z", "dat", 3),
       ""},
      {"D:\\ is the root of D:, its volume label no file of it",
       {"0", "LIST.CSV", "D:\\"},
       "C:\\WORK\\LIST.CSV",
       record("", "Root", "txt", 1),
       ""},
      {"the whole of C:, its volume label no file of it",
       {"1", "LIST.CSV", "C:\\"},
       "C:\\WORK\\LIST.CSV",
       record("WORK\\", "A", "txt", 1) + record("WORK\\SUB\\", "B", "txt", 2),
       ""},
      {"D: alone is D:'s current directory",
       {"0", "LIST.CSV", "D:"},
       "C:\\WORK\\LIST.CSV",
       record("", "X", "txt", 1),
       ""},
      {"D:LIST.CSV lies in D:'s current directory and is not listed",
       {"0", "D:LIST.CSV", "D:"},
       "D:\\DATA\\LIST.CSV",
       record("", "X", "txt", 1),
       ""},
      {"..\\ climbs from the current directory of the current drive",
       {"0", "..\\LIST.CSV", "..\\WORK\\SUB"},
       "C:\\LIST.CSV",
       record("", "B", "txt", 2),
       ""},
      {"without a search path the start directory is listed, the output file left out",
       {"1", "LIST.CSV"},
       "C:\\WORK\\LIST.CSV",
       record("", "A", "txt", 1) + record("SUB\\", "B", "txt", 2),
       ""},
      {"a file whose path fits in 80 bytes is listed",
       {"0", "LIST.CSV", "D:\\DEEP\\" + seven_levels},
       "C:\\WORK\\LIST.CSV",
       record("", "F", "txt", 1),
       ""},
      {"a file whose path passes 80 bytes ends the walk",
       {"1", "LIST.CSV", "D:\\DEEP"},
       "C:\\WORK\\LIST.CSV",
       std::nullopt,
       "*ERROR* Path too long\r\n"},
      {"a missing directory on D:",
       {"0", "D:\\OUT\\GONE.CSV", "D:NOSUCH"},
       "D:\\OUT\\GONE.CSV",
       std::nullopt,
       "*ERROR* Search path unknown\r\n"},
      {"an output file in a missing directory of D:",
       {"0", "D:NOSUCH\\LIST.CSV", "D:"},
       "D:\\DATA\\NOSUCH\\LIST.CSV",
       std::nullopt,
       platform_testing::crlf(treelist::usage_text() + "*ERROR* Could not open output file <D:NOSUCH\\LIST.CSV>\n")},
  };
  for (const Case& c : cases) {
    // A new file system for each case, so that a LIST.CSV written by one run is not a further file
    // in the tree of the next.
    MemoryFileSystem fs(platform::kDosPathStyle);
    add_tree(fs);
    platform_testing::MemorySink out_sink;
    platform_testing::MemorySink err_sink;
    int code = 0;
    {
      // The writers live only within this block, so they are gone before the sinks are compared.
      platform::TextWriter out(out_sink);
      platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
      platform::Io io{out, err, fs};
      code = treelist::run(c.arguments, io);
    }
    EXPECT_EQ(code, c.listing ? 0 : 1) << c.what;
    EXPECT_EQ(err_sink.data(), c.err) << c.what;
    // The records belong in the output file, so standard output stays empty whether the run
    // succeeds or fails.
    EXPECT_EQ(out_sink.data(), "") << c.what;
    EXPECT_EQ(fs.contents(c.listing_path), c.listing) << c.what;
    // Checked after failing runs too: the one that ends with "Path too long" stops deep below
    // D:\DEEP, and D: must still be at D:\DATA.
    EXPECT_EQ(fs.drive_directory('C'), "C:\\WORK") << c.what;
    EXPECT_EQ(fs.drive_directory('D'), "D:\\DATA") << c.what;
    EXPECT_EQ(fs.current_directory(), "C:\\WORK") << c.what;
  }
}

} // namespace
