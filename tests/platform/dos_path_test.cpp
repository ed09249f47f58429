/*
 * Checks the split of a path into drive, directory, name and extension, and the merge that joins
 * them again. The split cuts long parts to DOS lengths, with the style deciding whether the
 * directory and the whole path are cut as well. The merge cuts nothing back in, so only paths that
 * lost nothing in the split survive the round trip.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace {

using platform::PathParts;

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* name;
  const char* extension;
  // One bit per part found: 0x10 drive, 0x08 directory, 0x04 name, 0x02 extension, and 0x01 for a
  // wildcard. B:\Scripts\MAIN.SC has the first four, which makes 0x1E.
  unsigned flags;
};

// The extension starts at the last dot and keeps four characters with it, the name keeps eight. In
// archive.tar.gz the name is archive.tar, cut to "archive.". A final "." or ".." belongs to the
// directory, and leading blanks are skipped.
TEST(SplitPath, CutsNameAndExtensionAndSetsFlags) {
  const SplitCase cases[] = {
      {"CUSTOMER.DB", "", "", "CUSTOMER", ".DB", 0x06},
      {"b:\\Scripts\\MAIN.SC", "b:", "\\Scripts\\", "MAIN", ".SC", 0x1E},
      {"D:NOTES.TXT", "D:", "", "NOTES", ".TXT", 0x16},
      {"VERYLONGNAME.TEXT", "", "", "VERYLONG", ".TEX", 0x06},
      {"sub/dir/file.c", "", "sub/dir/", "file", ".c", 0x0E},
      {"mixed\\and/slash", "", "mixed\\and/", "slash", "", 0x0C},
      {"   lead.txt", "", "", "lead", ".txt", 0x06},
      {"*.*", "", "", "*", ".*", 0x07},
      {"a?c", "", "", "a?c", "", 0x05},
      {"C:\\DATA\\..", "C:", "\\DATA\\..", "", "", 0x18},
      {".", "", ".", "", "", 0x08},
      {"..", "", "..", "", "", 0x08},
      {"dir/", "", "dir/", "", "", 0x08},
      {"LIST.", "", "", "LIST", ".", 0x06},
      {"archive.tar.gz", "", "", "archive.", ".gz", 0x06},
      {".bashrc", "", "", "", ".bas", 0x02},
      {"", "", "", "", "", 0},
      {"   ", "", "", "", "", 0},
      {"C:", "C:", "", "", "", 0x10},
      {"/", "", "/", "", "", 0x08},
      {"a.b.c/d", "", "a.b.c/", "d", "", 0x0C},
  };
  for (const auto& c : cases) {
    PathParts parts = platform::split_path(c.path, platform::kDosNameStyle);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
    EXPECT_EQ(parts.flags, c.flags) << c.path;
  }
}

// The directory has 70 characters and the path 73, so the DOS style's limit of 80 leaves the path
// whole and just the directory is cut, to 65.
TEST(SplitPath, TheNameStyleCutsNoDirectoryWhileTheDosStyleDoes) {
  std::string directory = "/" + std::string(68, 'd') + "/";
  std::string path = directory + "f.c";
  PathParts host = platform::split_path(path, platform::kDosNameStyle);
  EXPECT_EQ(host.directory, directory);
  EXPECT_EQ(host.name, "f");

  PathParts dos = platform::split_path(path, platform::kDosPathStyle);
  EXPECT_EQ(dos.directory, directory.substr(0, 65));
  EXPECT_EQ(dos.name, "f");

  // The first 80 characters are a slash and 79 d's. The second slash is gone, so the d's count as
  // the name and are cut to eight.
  std::string too_long = "/" + std::string(100, 'd') + "/x.c";
  EXPECT_EQ(platform::split_path(too_long, platform::kDosPathStyle).name, "dddddddd")
      << "the whole path is cut at 80 before it is split";
}

TEST(MergePath, JoinsThePartsAndAddsASeparatorOnlyWhereMissing) {
  // The directory ends in "..", not in a separator, so one is added and the result differs from
  // the path that was split.
  EXPECT_EQ(platform::merge_path(platform::split_path("C:\\DATA\\..", platform::kDosNameStyle)), "C:\\DATA\\../");
  EXPECT_EQ(platform::merge_path({"c:", "\\apps\\", "Name", ".ext", 0}), "c:\\apps\\Name.ext");
  EXPECT_EQ(platform::merge_path({"", "dir", "f", "", 0}), "dir/f");
  EXPECT_EQ(platform::merge_path({"", "dir", "f", "", 0}, '\\'), "dir\\f");
  EXPECT_EQ(platform::merge_path({"d:", "", "Notes", ".txt", 0}), "d:Notes.txt");
  EXPECT_EQ(platform::merge_path({"", "", "", "", 0}), "");
}

// Names here have at most eight characters and extensions at most three, so the split cuts
// nothing.
TEST(MergePath, GivesBackEveryWellFormedSplitPath) {
  const char* paths[] = {
      "CUSTOMER.DB", "b:\\Scripts\\MAIN.SC", "D:NOTES.TXT", "sub/dir/file.c", "/", "LIST.", "a/b\\c.d", "x:"};
  for (const char* path : paths) {
    EXPECT_EQ(platform::merge_path(platform::split_path(path, platform::kDosNameStyle)), path);
  }
}

} // namespace
