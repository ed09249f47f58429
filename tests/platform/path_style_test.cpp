/*
 * Checks how a path's text is cut into drive, directory and rest under the POSIX and DOS styles.
 * The directory keeps its last separator, so in each row the three parts joined give the path
 * back.
 */
#include "platform/path_style.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* path;
  const char* drive;
  const char* directory;
  const char* rest;
};

// Taking the array by reference with its length fixed makes a table with more or fewer than 13
// rows fail to compile, which keeps the two tables equally long.
void expect_splits(const platform::PathStyle& style, const char* style_name, const SplitCase (&cases)[13]) {
  for (const SplitCase& c : cases) {
    platform::PathSplit split = platform::split_directory(c.path, style);
    EXPECT_EQ(split.drive, c.drive) << style_name << " \"" << c.path << '"';
    EXPECT_EQ(split.directory, c.directory) << style_name << " \"" << c.path << '"';
    EXPECT_EQ(split.rest, c.rest) << style_name << " \"" << c.path << '"';
  }
}

// The same texts read in each style: without drives a backslash and a colon
// are part of a name.
TEST(SplitDirectory, ReadsDrivesAndSeparatorsAsTheStyleWritesThem) {
  const SplitCase posix[] = {
      {"out.csv", "", "", "out.csv"},
      {"/", "", "/", ""},
      {"/work/out.csv", "", "/work/", "out.csv"},
      {"sub//x", "", "sub//", "x"},
      {"dir/", "", "dir/", ""},
      {"D:SUB", "", "", "D:SUB"},
      {"D:", "", "", "D:"},
      {"D:\\", "", "", "D:\\"},
      {"..\\X", "", "", "..\\X"},
      {"a\\b/c\\d", "", "a\\b/", "c\\d"},
      {"C:/DATA/x", "", "C:/DATA/", "x"},
      {"", "", "", ""},
      {":", "", "", ":"},
  };
  // The same paths in the same order as above. "D:SUB" now splits into "D:" and "SUB" with no
  // directory, while a colon with no letter before it stays in the rest.
  const SplitCase dos[] = {
      {"out.csv", "", "", "out.csv"},
      {"/", "", "/", ""},
      {"/work/out.csv", "", "/work/", "out.csv"},
      {"sub//x", "", "sub//", "x"},
      {"dir/", "", "dir/", ""},
      {"D:SUB", "D:", "", "SUB"},
      {"D:", "D:", "", ""},
      {"D:\\", "D:", "\\", ""},
      {"..\\X", "", "..\\", "X"},
      {"a\\b/c\\d", "", "a\\b/c\\", "d"},
      {"C:/DATA/x", "C:", "/DATA/", "x"},
      {"", "", "", ""},
      {":", "", "", ":"},
  };
  expect_splits(platform::kPosixPathStyle, "POSIX", posix);
  expect_splits(platform::kDosPathStyle, "DOS", dos);
}

} // namespace
