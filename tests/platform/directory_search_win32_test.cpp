// The Windows backend's directory searches hold the directory they were
// opened on: a search goes on, starts over and opens subdirectories in the
// directory it holds, whatever is done to its path meanwhile, and never
// enters a link to a directory.
#include "platform/file_system.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Directory;
using platform::DirectoryOpening;
using platform::FindEntry;
using platform::OpenFailure;
using platform::SearchStep;

// The names of the entries that `directory` gives from where it stands on,
// `count` of them at most.
std::vector<std::string> names_read(Directory& directory, std::size_t count = ~std::size_t{0}) {
  std::vector<std::string> names;
  FindEntry entry;
  while (names.size() < count) {
    SearchStep step = directory.next(platform::kAttrAll, entry);
    EXPECT_NE(step, SearchStep::kError);
    if (step != SearchStep::kFound) {
      break;
    }
    names.emplace_back(entry.name);
  }
  return names;
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::unique_ptr<Directory> open(const fs::path& path) {
  DirectoryOpening opening = platform::host_file_system().open_directory(path.string());
  EXPECT_EQ(opening.failure, OpenFailure::kNone) << path;
  return std::move(opening.directory);
}

class HeldSearch : public ::testing::Test {
protected:
  platform_testing::TemporaryFolder folder_{"HeldSearch"};
};

// A pass over the files leaves the directories out and tells afterwards
// whether one of them was there to enter.
TEST_F(HeldSearch, AFilesSearchTellsWhetherItPassedOverASubdirectory) {
  for (bool with_subdirectory : {false, true}) {
    const fs::path place = folder_ / (with_subdirectory ? "with" : "without");
    fs::create_directory(place);
    write_file(place / "plain.txt", "hello");
    if (with_subdirectory) {
      fs::create_directory(place / "sub");
    }
    std::unique_ptr<Directory> directory = open(place);
    ASSERT_NE(directory, nullptr);
    std::vector<std::string> names;
    FindEntry entry;
    while (directory->next(platform::kAttrFiles, entry) == SearchStep::kFound) {
      names.emplace_back(entry.name);
      EXPECT_EQ(entry.size, 5u);
    }
    EXPECT_EQ(names, std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(directory->passed_over_subdirectory(), with_subdirectory);
    directory->restart();
    EXPECT_FALSE(directory->passed_over_subdirectory());
  }
}

// Enough long names that the search reads them in several pieces, so that
// a rename falls between two of its reads.
TEST_F(HeldSearch, ARenamedDirectoryIsStartedOverAndReadOnAsItself) {
  const fs::path place = folder_ / "wide";
  fs::create_directory(place);
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    expected.push_back("a file with a rather long name number " + std::to_string(1000 + i) + ".txt");
    write_file(place / expected.back(), "x");
  }
  std::unique_ptr<Directory> directory = open(place);
  ASSERT_NE(directory, nullptr);
  const std::vector<std::string> first = names_read(*directory);
  std::vector<std::string> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected);

  // Another directory takes the name, with a name of its own in it.
  fs::rename(place, folder_ / "moved");
  fs::create_directory(place);
  write_file(place / "decoy.txt", "y");
  directory->restart();
  std::vector<std::string> again = names_read(*directory, 5);
  fs::rename(folder_ / "moved", folder_ / "moved again");
  std::vector<std::string> rest = names_read(*directory);
  again.insert(again.end(), rest.begin(), rest.end());
  EXPECT_EQ(again, first);
}

TEST_F(HeldSearch, ASubdirectoryIsOpenedFromItsParentAfterTheParentIsRenamed) {
  const fs::path top = folder_ / "top";
  fs::create_directories(top / "sub" / "deep");
  write_file(top / "sub" / "inner.txt", "x");
  write_file(top / "sub" / "deep" / "deeper.txt", "x");
  std::unique_ptr<Directory> directory = open(top);
  ASSERT_NE(directory, nullptr);
  const platform::FileId top_id = directory->id();
  EXPECT_EQ(names_read(*directory), std::vector<std::string>{"sub"});

  fs::rename(top, folder_ / "moved");
  fs::create_directories(top / "sub");
  write_file(top / "sub" / "decoy.txt", "y");
  DirectoryOpening sub = directory->open_subdirectory("sub");
  ASSERT_NE(sub.directory, nullptr);
  // And one level further down, after the level above was renamed as well.
  fs::rename(folder_ / "moved" / "sub", folder_ / "moved" / "sub2");
  DirectoryOpening deep = sub.directory->open_subdirectory("deep");
  ASSERT_NE(deep.directory, nullptr);
  EXPECT_EQ(names_read(*deep.directory), std::vector<std::string>{"deeper.txt"});
  EXPECT_EQ(names_read(*sub.directory), (std::vector<std::string>{"deep", "inner.txt"}));

  // Each is known by its own id, the same however it was reached, and
  // another directory that took the name is not taken for it.
  EXPECT_EQ(open(folder_ / "moved")->id(), top_id);
  EXPECT_EQ(open(folder_ / "moved" / "sub2")->id(), sub.directory->id());
  EXPECT_NE(open(top / "sub")->id(), sub.directory->id());
  EXPECT_NE(sub.directory->id(), top_id);
  EXPECT_EQ(directory->open_subdirectory("missing").failure, OpenFailure::kUnavailable);
}

// The output is told from the files of a listing by its id, which the
// search gives without opening the file.
TEST_F(HeldSearch, AFileIsKnownByTheIdOfItsOpenFile) {
  write_file(folder_ / "one.txt", "1");
  write_file(folder_ / "two.txt", "2");
  std::unique_ptr<Directory> directory = open(folder_.path());
  ASSERT_NE(directory, nullptr);
  FindEntry entry;
  int files = 0;
  while (directory->next(platform::kAttrAll, entry) == SearchStep::kFound) {
    const std::string path = (folder_ / entry.name).string();
    std::unique_ptr<platform::InputFile> read = platform::host_file_system().open_read(path);
    ASSERT_NE(read, nullptr) << path;
    EXPECT_EQ(entry.id, read->id()) << path;
    platform::OutputOpening written = platform::host_file_system().open_write(path);
    ASSERT_NE(written.file, nullptr) << path;
    EXPECT_EQ(entry.id, written.file->id()) << path;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

// Wine shows the folders of its drive C: as plain directories below its
// prefix on the Linux side, which drive Z: reaches: a walk from there holds
// files of another volume than its root's, each known as its own open file
// knows it.
TEST_F(HeldSearch, AFileOnAnotherVolumeThanTheRootIsKnownByItsOwn) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr || folder_.path().root_name() != "C:") {
    GTEST_SKIP() << "only Wine shows the folders of one drive below another";
  }
  write_file(folder_ / "one.txt", "1");
  std::string above = std::string("Z:") + prefix;
  std::replace(above.begin(), above.end(), '/', '\\');
  std::unique_ptr<Directory> here = open(above);
  ASSERT_NE(here, nullptr) << above;
  std::vector<std::string> names{"drive_c"};
  for (const fs::path& name : folder_.path().relative_path()) {
    names.push_back(name.string());
  }
  for (const std::string& name : names) {
    DirectoryOpening below = here->open_subdirectory(name);
    ASSERT_NE(below.directory, nullptr) << name;
    here = std::move(below.directory);
  }
  FindEntry entry;
  ASSERT_EQ(here->next(platform::kAttrAll, entry), SearchStep::kFound);
  EXPECT_EQ(entry.name, "one.txt");
  std::unique_ptr<platform::InputFile> read = platform::host_file_system().open_read((folder_ / "one.txt").string());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(entry.id, read->id());
}

// A tree with a link to a directory, made on the Linux side (the system's
// own call makes none under Wine) and reached through drive Z:, the root of
// the Linux side.
TEST(HeldSearchLinks, ALinkToADirectoryIsNotEnteredButFollowedAsTheDirectoryToSearch) {
  const char* made = std::getenv("LINK_TREE");
  ASSERT_NE(made, nullptr) << "LINK_TREE names the tree made on the Linux side";
  std::string tree = std::string("Z:") + made;
  std::replace(tree.begin(), tree.end(), '/', '\\');
  DirectoryOpening opening = platform::host_file_system().open_directory(tree);
  ASSERT_NE(opening.directory, nullptr) << tree;
  FindEntry entry;
  std::vector<std::string> entered;
  while (opening.directory->next(platform::kAttrDirectory, entry) == SearchStep::kFound) {
    DirectoryOpening sub = opening.directory->open_subdirectory(entry.name);
    if (sub.directory != nullptr) {
      entered.emplace_back(entry.name);
    } else {
      EXPECT_EQ(sub.failure, OpenFailure::kUnavailable) << entry.name;
    }
  }
  EXPECT_EQ(entered, std::vector<std::string>{"real"});

  DirectoryOpening followed = platform::host_file_system().open_directory(tree + "\\link");
  ASSERT_NE(followed.directory, nullptr);
  EXPECT_EQ(names_read(*followed.directory), std::vector<std::string>{"inside.txt"});
}

} // namespace
