// The walk over trees held in memory: the order of the records, what is left
// out and not entered, and every way the walk ends early.
#include "walk.h"
#include "walk_chain.h"

#include "platform_testing/bytes.h"
#include "platform_testing/memory_file_system.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace walk_chain;

using platform::make_dos_date;
using platform_testing::crlf;
using platform_testing::MemoryFileSystem;
using treelist::Mode;
using treelist::WalkOutcome;

// Stands in the expected records as 06/18/92.
const platform::DosDate kDate = make_dos_date(1992, 6, 18);

platform_testing::FileInfo sized(std::uint64_t size, std::uint8_t attributes = 0, platform::DosDate date = kDate) {
  platform_testing::FileInfo info;
  info.size = size;
  info.date = date;
  info.attributes = attributes;
  return info;
}

// With `readable` false the directory exists and is found by a search, but opening it fails.
platform_testing::DirectoryInfo directory(std::uint8_t attributes, bool readable = true) {
  platform_testing::DirectoryInfo info;
  info.attributes = attributes;
  info.readable = readable;
  return info;
}

// `records` holds the raw bytes of the sink, line ends included, which is why the tests pass their
// expected text through crlf().
struct Walked {
  WalkOutcome outcome;
  std::string records;
};

// Runs one walk and checks that it left no directory open, however it ended. `root` ends in a
// slash, as it is both opened and handed on as the listing's root. `out_accepts` is the number of
// bytes the sink takes before it refuses, and the default `output` leaves no file out in these
// tests.
Walked walk(MemoryFileSystem& fs, Mode mode, std::string_view root, platform::FileId output = {},
            std::size_t out_accepts = platform_testing::MemorySink::kUnlimited) {
  platform_testing::MemorySink sink(out_accepts);
  WalkOutcome outcome{};
  {
    // A small buffer, so that a refused write shows at the record that made it.
    platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, 16);
    // The opening is passed on unchecked: a root that could not be opened is for the walk itself
    // to report as an outcome.
    outcome =
        treelist::walk(fs.open_directory(std::string(root)), treelist::Listing{mode, root, output}, fs.style(), out)
            .outcome;
  }
  EXPECT_EQ(fs.open_descriptors(), 0u) << "every directory the walk opened is closed again";
  return Walked{outcome, sink.data()};
}

// The subdirectories the walk tried to enter, by name, in order.
std::vector<std::string> entered(const MemoryFileSystem& fs) {
  // Refused openings are in the log too, so a name can stand here without its directory having
  // been walked. The log runs on over all walks made on the same file system; a test that wants
  // one walk's names needs a new one.
  std::vector<std::string> names;
  const std::string prefix = "open_subdirectory ";
  for (const std::string& call : fs.call_log()) {
    if (call.rfind(prefix, 0) == 0) {
      names.push_back(call.substr(prefix.size()));
    }
  }
  return names;
}

TEST(Walk, OwnFilesFirstThenEachSubdirectoryWholeInDirectoryOrder) {
  MemoryFileSystem fs;
  fs.add_file("/data/README.TXT", sized(1234));
  // Added before zeta.c to fix its place in the directory: the walk meets SUB first and must still
  // list zeta.c and alpha ahead of anything in it. DEEP is likewise met before after.txt.
  fs.add_directory("/data/SUB");
  fs.add_file("/data/zeta.c", sized(7));
  // The year is written as years since 1900 and may take three digits: 2000 - 1900 gives 100, so
  // the record has 01/05/100.
  fs.add_file("/data/SUB/NOTES", sized(0, 0, make_dos_date(2000, 1, 5)));
  fs.add_file("/data/SUB/DEEP/x.txt", sized(1));
  fs.add_file("/data/SUB/after.txt", sized(2));
  fs.add_file("/data/OLD.DIR/a", sized(3));
  // A date of all zero bits has month 0 and day 0, and DOS years count from 1980, hence 00/00/80.
  fs.add_file("/data/alpha", sized(4, 0, platform::DosDate{0}));
  fs.add_directory("/data/EMPTY");

  struct Case {
    Mode mode;
    std::string records;
  };
  // File names are recased and split at the dot, README.TXT to "Readme" and "txt", while the
  // directory field keeps its spelling, as in `OLD.DIR/`. EMPTY is entered but gives no record.
  const Case cases[] = {
      {Mode::kRootOnly, ",\"\",\"Readme\",\"txt\",06/18/92,1234\n"
                        ",\"\",\"Zeta\",\"c\",06/18/92,7\n"
                        ",\"\",\"Alpha\",\"\",00/00/80,4\n"},
      {Mode::kWholeTree, ",\"\",\"Readme\",\"txt\",06/18/92,1234\n"
                         ",\"\",\"Zeta\",\"c\",06/18/92,7\n"
                         ",\"\",\"Alpha\",\"\",00/00/80,4\n"
                         ",\"SUB/\",\"Notes\",\"\",01/05/100,0\n"
                         ",\"SUB/\",\"After\",\"txt\",06/18/92,2\n"
                         ",\"SUB/DEEP/\",\"X\",\"txt\",06/18/92,1\n"
                         ",\"OLD.DIR/\",\"A\",\"\",06/18/92,3\n"},
  };
  for (const Case& c : cases) {
    Walked walked = walk(fs, c.mode, "/data/");
    EXPECT_EQ(walked.outcome, WalkOutcome::kComplete);
    EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(c.records)), "")
        << "mode " << static_cast<int>(c.mode);
  }
  // Both walks share this log, so a subdirectory entered by the root-only walk would show as an
  // extra name.
  EXPECT_EQ(entered(fs), (std::vector<std::string>{"SUB", "DEEP", "OLD.DIR", "EMPTY"}))
      << "the root-only walk enters nothing";
}

// No records is a complete walk, not a failed one, in either mode.
TEST(Walk, AnEmptyRootGivesNoRecords) {
  MemoryFileSystem fs;
  fs.add_directory("/empty");
  for (Mode mode : {Mode::kRootOnly, Mode::kWholeTree}) {
    Walked walked = walk(fs, mode, "/empty/");
    EXPECT_EQ(walked.outcome, WalkOutcome::kComplete);
    EXPECT_EQ(walked.records, "");
  }
}

TEST(Walk, HiddenFilesAreListedButHiddenSystemAndLinkedDirectoriesAreNotEntered) {
  MemoryFileSystem fs;
  // The leading dot starts no extension: the whole of `.profile` is the name and the extension
  // field stays empty.
  fs.add_file("/r/.profile", sized(1, platform::kAttrHidden));
  fs.add_file("/r/IO.SYS", sized(2, platform::kAttrHidden | platform::kAttrSystem));
  fs.add_directory("/r/.git", directory(platform::kAttrHidden));
  // Each directory that must not be walked holds a file, so that entering it by mistake would show
  // in the records.
  fs.add_file("/r/.git/config", sized(3));
  fs.add_directory("/r/DEVICES", directory(platform::kAttrSystem));
  fs.add_file("/r/DEVICES/null", sized(4));
  fs.add_file("/elsewhere/linked.txt", sized(5));
  fs.add_link("/r/link", "/elsewhere");
  fs.add_directory("/r/locked", directory(0, false));
  fs.add_file("/r/locked/secret.txt", sized(6));
  fs.add_file("/r/open/seen.txt", sized(7));

  Walked walked = walk(fs, Mode::kWholeTree, "/r/");
  EXPECT_EQ(walked.outcome, WalkOutcome::kComplete);
  EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(",\"\",\".profile\",\"\",06/18/92,1\n"
                                                                   ",\"\",\"Io\",\"sys\",06/18/92,2\n"
                                                                   ",\"open/\",\"Seen\",\"txt\",06/18/92,7\n")),
            "");
  // .git, DEVICES and link are missing here, so they were turned down by their attributes or as a
  // link without an opening being tried. `locked` was tried and refused, and the walk still ends
  // as complete.
  EXPECT_EQ(entered(fs), (std::vector<std::string>{"locked", "open"}))
      << "a directory that cannot be read is passed over, its siblings are walked";
}

// The output file is known by its id, not by its name: each case has a namesake in another
// directory that must still be listed.
TEST(Walk, TheOutputFileIsLeftOutWhereverItLiesAndOnlyIt) {
  MemoryFileSystem fs;
  platform::FileId in_root = fs.add_file("/t/LIST.CSV", sized(1));
  fs.add_file("/t/sub/LIST.CSV", sized(2));
  platform::FileId below = fs.add_file("/t/sub/deep/out.txt", sized(3));
  fs.add_file("/t/out.txt", sized(4));

  struct Case {
    const char* what;
    platform::FileId output;
    std::string records;
  };
  // In the second case sub/deep/ is walked, but its one file is the output, so no record names
  // that directory.
  const Case cases[] = {
      {"in the search root", in_root,
       ",\"\",\"Out\",\"txt\",06/18/92,4\n"
       ",\"sub/\",\"List\",\"csv\",06/18/92,2\n"
       ",\"sub/deep/\",\"Out\",\"txt\",06/18/92,3\n"},
      {"two levels below it", below,
       ",\"\",\"List\",\"csv\",06/18/92,1\n"
       ",\"\",\"Out\",\"txt\",06/18/92,4\n"
       ",\"sub/\",\"List\",\"csv\",06/18/92,2\n"},
  };
  for (const Case& c : cases) {
    Walked walked = walk(fs, Mode::kWholeTree, "/t/", c.output);
    EXPECT_EQ(walked.outcome, WalkOutcome::kComplete) << c.what;
    EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(c.records)), "") << c.what;
  }
}

TEST(Walk, APathTheSystemWouldRefuseEndsTheWalkBeforeItIsUsed) {
  // "/p/ab" is 5 bytes long, the subdirectory "/p/dir" 6 and its file "/p/dir/f" 8.
  const std::string both = ",\"\",\"Ab\",\"\",06/18/92,1\n,\"dir/\",\"F\",\"\",06/18/92,2\n";
  const std::string first = ",\"\",\"Ab\",\"\",06/18/92,1\n";
  const std::vector<std::string> none;
  const std::vector<std::string> dir = {"dir"};

  struct Case {
    const char* what;
    Mode mode;
    std::size_t limit;
    WalkOutcome outcome;
    std::string records;
    std::vector<std::string> entered;
  };
  // The limit is inclusive: at 8, "/p/dir/f" still fits. At 7 the subdirectory (6) is entered and
  // its file ends the walk; at 5 "/p/ab" is listed, but "/p/dir" ends the walk before it is
  // opened, so no name is logged. At 4 not even "/p/ab" fits, and at 2 the root's own "/p/" is a
  // byte too long.
  const Case cases[] = {
      {"every path fits", Mode::kWholeTree, 8, WalkOutcome::kComplete, both, dir},
      {"the file below does not", Mode::kWholeTree, 7, WalkOutcome::kPathTooLong, first, dir},
      {"the subdirectory does not", Mode::kWholeTree, 5, WalkOutcome::kPathTooLong, first, none},
      {"a subdirectory is no path in the root-only mode", Mode::kRootOnly, 5, WalkOutcome::kComplete, first, none},
      {"a file of the root does not", Mode::kWholeTree, 4, WalkOutcome::kPathTooLong, "", none},
      {"the root itself does not", Mode::kWholeTree, 2, WalkOutcome::kPathTooLong, "", none},
  };
  for (const Case& c : cases) {
    // A new file system for each case, so that the log holds the openings of this walk alone.
    MemoryFileSystem fs;
    fs.add_file("/p/ab", sized(1));
    fs.add_file("/p/dir/f", sized(2));
    fs.set_path_limit(c.limit);
    Walked walked = walk(fs, c.mode, "/p/");
    EXPECT_EQ(walked.outcome, c.outcome) << c.what;
    EXPECT_EQ(walked.records, crlf(c.records)) << c.what;
    EXPECT_EQ(entered(fs), c.entered) << c.what;
  }
}

TEST(Walk, ShortOfDescriptorsItClosesOuterLevelsAndStopsOnlyWhenTwoLevelsCannotBeOpen) {
  // Six levels deep, counting the root, with files and siblings to come back
  // to on the way up, so that closed levels must be found again.
  MemoryFileSystem fs;
  fs.add_file("/deep/top", sized(1));
  fs.add_file("/deep/a/fa", sized(2));
  fs.add_file("/deep/a/b/fb", sized(3));
  // b, c and d are closed in turn on the way down and hold no record of their own here except b's
  // fb; c and d would only show as missing if the walk lost its way.
  fs.add_file("/deep/a/b/c/d/e/bottom", sized(4));
  // Comes after c in b, so the walk can reach it only by finding b again and reading on from where
  // it stood.
  fs.add_file("/deep/a/b/c2/x", sized(5));
  fs.add_file("/deep/z/fz", sized(6));
  const std::string all = ",\"\",\"Top\",\"\",06/18/92,1\n"
                          ",\"a/\",\"Fa\",\"\",06/18/92,2\n"
                          ",\"a/b/\",\"Fb\",\"\",06/18/92,3\n"
                          ",\"a/b/c/d/e/\",\"Bottom\",\"\",06/18/92,4\n"
                          ",\"a/b/c2/\",\"X\",\"\",06/18/92,5\n"
                          ",\"z/\",\"Fz\",\"\",06/18/92,6\n";

  struct Case {
    std::size_t descriptors;
    WalkOutcome outcome;
    std::string records;
  };
  // With 3, the root and two levels are open when c is wanted, so a is closed for it, then b for
  // d, and so on down. With 2, the root and a are open and neither may be closed, so the walk ends
  // at b with a's files already listed. With 1 only the root's files come. With 0 the root itself
  // cannot be opened, which counts as too deep and not as an unreadable root.
  const Case cases[] = {
      {MemoryFileSystem::kUnlimited, WalkOutcome::kComplete, all},
      {3, WalkOutcome::kComplete, all},
      {2, WalkOutcome::kTooDeep, ",\"\",\"Top\",\"\",06/18/92,1\n,\"a/\",\"Fa\",\"\",06/18/92,2\n"},
      {1, WalkOutcome::kTooDeep, ",\"\",\"Top\",\"\",06/18/92,1\n"},
      {0, WalkOutcome::kTooDeep, ""},
  };
  for (const Case& c : cases) {
    // The limit can change between walks on one file system because each walk has given back all
    // its descriptors.
    fs.limit_descriptors(c.descriptors);
    Walked walked = walk(fs, Mode::kWholeTree, "/deep/");
    EXPECT_EQ(walked.outcome, c.outcome) << c.descriptors << " descriptors";
    EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(c.records)), "")
        << c.descriptors << " descriptors";
  }
}

// Short of descriptors, the walk may close any level's directory but the
// root's and the one it is opening a subdirectory of: that one is in use.
// With room for the root and one level only, the parent is the one level
// there is to close, so the walk must give up rather than close it and open
// the subdirectory through a directory already destroyed; with one more, the
// outer level is closed and the same opening, tried again from the parent,
// goes through.

TEST(Walk, TheDirectoryBeingDescendedFromIsNeverClosedToSpareADescriptor) {
  struct Case {
    std::size_t descriptors;
    WalkOutcome outcome;
    std::string records;
    std::vector<std::string> entered;
  };
  // With 2, b is refused and not tried again, as there is nothing to close. With 3, the root, a
  // and b are open when c is refused; a is closed and c tried again, which gives the second "c".
  // The last "a" is that level opened again through the root once b is done.
  const Case cases[] = {
      {2, WalkOutcome::kTooDeep, std::string(kChainTop) + kChainA, {"a", "b"}},
      {3, WalkOutcome::kComplete, kChainAll, {"a", "b", "c", "c", "a"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.add_file("/r/top", sized(1));
    fs.add_file("/r/a/fa", sized(2));
    fs.add_file("/r/a/b/fb", sized(3));
    fs.add_file("/r/a/b/c/fc", sized(4));
    fs.limit_descriptors(c.descriptors);
    Walked walked = walk(fs, Mode::kWholeTree, "/r/");
    EXPECT_EQ(walked.outcome, c.outcome) << c.descriptors << " descriptors";
    EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(c.records)), "")
        << c.descriptors << " descriptors";
    EXPECT_EQ(entered(fs), c.entered) << c.descriptors
                                      << " descriptors: each refused opening is tried once more at most, and a closed "
                                         "level is opened once more to go on";
  }
}

// Every subdirectory of a wide directory is walked once, in order, also when
// the directory was closed to spare a descriptor while each was walked and
// found again by the name of the one it was in, and also when it is the
// search root.
TEST(Walk, EverySubdirectoryOfAWideDirectoryIsWalkedOnceInOrder) {
  MemoryFileSystem fs;
  fs.add_file("/r/top", sized(100));
  std::string from_r = ",\"\",\"Top\",\"\",06/18/92,100\n";
  std::string from_w;
  // The file sizes are the loop's numbers, so each record tells which directory it came from. The
  // level x below is what makes three descriptors too few: with /r/, w and d<i> open, w has to be
  // closed for every x.
  for (int i = 0; i < 40; ++i) {
    // Long names, as a directory of any width may hold.
    std::string name(i < 10 ? "d0" : "d");
    name.append(std::to_string(i)).append(120, 'n');
    fs.add_file(std::string("/r/w/").append(name).append("/x/f"), sized(static_cast<std::uint64_t>(i)));
    std::string record = name;
    record.append("/x/\",\"F\",\"\",06/18/92,").append(std::to_string(i)).append("\n");
    // The same tree is walked from /r/ and from /r/w/, and the expected records differ only in the
    // `w/` before the name.
    from_r.append(",\"w/").append(record);
    from_w.append(",\"").append(record);
  }
  struct Case {
    const char* root;
    const std::string& records;
  };
  // From /r/w/ the wide directory is the root, which stays open; w, d<i> and x then just fit in
  // three descriptors.
  const Case cases[] = {{"/r/", from_r}, {"/r/w/", from_w}};
  for (const Case& c : cases) {
    for (std::size_t descriptors : {MemoryFileSystem::kUnlimited, std::size_t{3}}) {
      fs.limit_descriptors(descriptors);
      Walked walked = walk(fs, Mode::kWholeTree, c.root);
      EXPECT_EQ(walked.outcome, WalkOutcome::kComplete) << c.root << ", " << descriptors << " descriptors";
      EXPECT_EQ(platform_testing::byte_difference(walked.records, crlf(c.records)), "")
          << c.root << ", " << descriptors << " descriptors";
    }
  }
  std::vector<std::string> names = entered(fs);
  // The two walks from /r/ enter w once each, and those from /r/w/ open it as their root, which is
  // not logged as a subdirectory. More than 2 therefore means that w was found again by name.
  EXPECT_GT(std::count(names.begin(), names.end(), "w"), 2) << "w was closed and opened again";
}

TEST(Walk, ARootThatCannotBeOpenedOrARefusedWriteEndsTheWalk) {
  MemoryFileSystem fs;
  fs.add_directory("/locked", directory(0, false));
  fs.add_file("/full/a", sized(1));
  fs.add_file("/full/b", sized(2));
  fs.add_file("/full/sub/c", sized(3));

  // A root that does not exist and one that cannot be read end with the same outcome.
  EXPECT_EQ(walk(fs, Mode::kWholeTree, "/missing/").outcome, WalkOutcome::kRootUnreadable);
  EXPECT_EQ(walk(fs, Mode::kWholeTree, "/locked/").outcome, WalkOutcome::kRootUnreadable);

  // The sink accepts no byte at all. The first record, with its line end, is 23 bytes and does not
  // fit the writer's buffer of 16, so the refusal shows while the root's own files are listed,
  // before `sub` is due.
  Walked walked = walk(fs, Mode::kWholeTree, "/full/", {}, 0);
  EXPECT_EQ(walked.outcome, WalkOutcome::kWriteFailed);
  EXPECT_EQ(entered(fs), std::vector<std::string>{}) << "nothing is walked after the first refused write";
}

} // namespace
