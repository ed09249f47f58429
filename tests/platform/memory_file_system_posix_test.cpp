// The file system in memory answers as the host's does: the same tree is made
// on disk and in memory, under the same absolute path, and every call is made
// on both. Tests that run on the memory one can then trust what it says.
#include "platform/file_system.h"
#include "platform_testing/memory_file_system.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FileSystem;
using platform_testing::MemoryFileSystem;

class MemoryAndHost : public ::testing::Test {
protected:
  void SetUp() override {
    folder_.emplace("memory_fs_");
    root_ = folder_->path().string();
    start_ = fs::current_path();

    std::ofstream(root_ + "/file.txt", std::ios::binary) << "12345";
    std::ofstream empty(root_ + "/.hidden", std::ios::binary);
    fs::create_directories(root_ + "/sub/deep");
    std::ofstream(root_ + "/sub/deep/inner.txt", std::ios::binary) << "x";
    fs::create_directory(root_ + "/.git");
    fs::create_directory_symlink(root_ + "/sub/deep", root_ + "/to_deep");
    fs::current_path(root_);

    // The bits the host derives from names and kinds, given by hand.
    platform_testing::FileInfo five;
    five.data = "12345";
    memory_.add_file(root_ + "/file.txt", five);
    platform_testing::FileInfo hidden;
    hidden.attributes = platform::kAttrHidden;
    memory_.add_file(root_ + "/.hidden", hidden);
    platform_testing::FileInfo one;
    one.data = "x";
    memory_.add_file(root_ + "/sub/deep/inner.txt", one);
    platform_testing::DirectoryInfo git;
    git.attributes = platform::kAttrHidden;
    memory_.add_directory(root_ + "/.git", git);
    memory_.add_link(root_ + "/to_deep", root_ + "/sub/deep");
    memory_.set_current_directory(root_);
  }
  void TearDown() override { fs::current_path(start_); }

  // The same call on both, for the caller to compare.
  template <typename Call> auto on_both(Call call) {
    return std::make_pair(call(platform::host_file_system()), call(static_cast<FileSystem&>(memory_)));
  }

  std::optional<platform_testing::TemporaryFolder> folder_;
  std::string root_;
  fs::path start_;
  MemoryFileSystem memory_;
};

TEST_F(MemoryAndHost, ResolveAndCurrentDirectoryGiveTheSameForms) {
  auto current = on_both([](FileSystem& fs) { return fs.current_directory(); });
  EXPECT_EQ(current.first, current.second);
  for (const char* path : {".", "sub", "sub/", "sub/..", "./sub/../sub/deep", "to_deep", "to_deep/", "to_deep/..",
                           "missing", "file.txt", "file.txt/", "sub/deep/inner.txt", "", "/", "//sub", "/.."}) {
    auto resolved = on_both([path](FileSystem& fs) {
      platform::DirectoryResolution resolution = fs.resolve_directory(path);
      return std::make_pair(resolution.path, resolution.failure);
    });
    EXPECT_EQ(resolved.first, resolved.second) << path;
  }
}

TEST_F(MemoryAndHost, FilesOpenAndEmptyAndDiscardAlike) {
  auto read_all = [](FileSystem& fs, const std::string& path) -> std::optional<std::string> {
    auto file = fs.open_read(path);
    if (file == nullptr) {
      return std::nullopt;
    }
    std::string data;
    char buffer[64];
    for (std::ptrdiff_t count; (count = file->read(buffer, sizeof buffer)) > 0;) {
      data.append(buffer, static_cast<std::size_t>(count));
    }
    return data;
  };
  for (const char* path : {"file.txt", "to_deep/inner.txt", "sub", "missing", "file.txt/"}) {
    auto read = on_both([&](FileSystem& fs) { return read_all(fs, path); });
    EXPECT_EQ(read.first, read.second) << path;
  }

  for (const char* path :
       {"sub/new.txt", "to_deep/new.txt", "missing/new.txt", "sub", "sub/", "new/", "file.txt/", ".", "/"}) {
    auto opened = on_both([path](FileSystem& fs) {
      platform::OutputOpening opening = fs.open_write(path);
      return std::make_pair(opening.file != nullptr, opening.failure);
    });
    EXPECT_EQ(opened.first, opened.second) << path;
  }

  // A file open for writing is locked: a second opening finds it in use and
  // leaves it as the first one wrote it. Closed, it is emptied by the next
  // opening, which keeps its identity.
  auto locked = on_both([&](FileSystem& fs) {
    platform::OutputOpening first = fs.open_write("file.txt");
    first.file->write("first", 5);
    platform::OutputOpening second = fs.open_write("file.txt");
    std::optional<std::string> kept = read_all(fs, "file.txt");
    platform::FileId id = first.file->id();
    first.file->close();
    platform::OutputOpening third = fs.open_write("file.txt");
    return std::make_tuple(second.failure, kept, third.failure, read_all(fs, "file.txt"), third.file->id() == id);
  });
  EXPECT_EQ(locked.first, std::make_tuple(platform::OpenFailure::kInUse, std::optional<std::string>("first"),
                                          platform::OpenFailure::kNone, std::optional<std::string>(""), true));
  EXPECT_EQ(locked.first, locked.second);

  // Discarding: the name goes only when it is the file itself; through a
  // link, or a link that led nowhere and made the file, the file is emptied
  // and link and file stay. A file closed complete is left as it is, and
  // nothing written after the discard reaches the file.
  fs::create_symlink(root_ + "/sub/deep/new.txt", root_ + "/to_new");
  memory_.add_link(root_ + "/to_new", root_ + "/sub/deep/new.txt");
  fs::create_symlink(root_ + "/sub/made.txt", root_ + "/dangling");
  memory_.add_link(root_ + "/dangling", root_ + "/sub/made.txt");
  struct Discard {
    const char* path;
    const char* target; // what the name leads to, which the discard may only empty
    bool closed_first;
  };
  const Discard discards[] = {{"file.txt", "file.txt", false},
                              {"to_new", "sub/deep/new.txt", false},
                              {"dangling", "sub/made.txt", false},
                              {"sub/new.txt", "sub/new.txt", true}};
  for (const Discard& d : discards) {
    auto discarded = on_both([&](FileSystem& fs) {
      platform::OutputOpening opening = fs.open_write(d.path);
      if (opening.file == nullptr) {
        return std::make_tuple(false, std::optional<std::string>(), false);
      }
      opening.file->write("partial", 7);
      if (d.closed_first) {
        opening.file->close();
      }
      opening.file->discard();
      bool written_after = opening.file->write("late", 4);
      opening.file->close();
      return std::make_tuple(fs.open_read(d.path) != nullptr, read_all(fs, d.target), written_after);
    });
    EXPECT_EQ(discarded.first, discarded.second) << d.path;
  }
  EXPECT_EQ(read_all(platform::host_file_system(), "to_new"), std::optional<std::string>(""));
  EXPECT_FALSE(fs::exists(root_ + "/file.txt"));
  EXPECT_TRUE(fs::is_symlink(root_ + "/dangling"));
  EXPECT_EQ(read_all(platform::host_file_system(), "sub/new.txt"), std::optional<std::string>("partial"));
}

TEST_F(MemoryAndHost, SearchesShowTheSameEntriesAndSubdirectoriesOpenAlike) {
  using Shown = std::tuple<int, std::uint64_t, bool>; // attributes, size, whether an id came
  for (std::uint8_t mask : {std::uint8_t{platform::kAttrAll}, std::uint8_t{platform::kAttrDirectory}}) {
    auto found = on_both([&](FileSystem& fs) {
      // By name, since the host's directory order is its own.
      std::map<std::string, Shown> entries;
      auto directory = fs.open_directory(root_).directory;
      platform::FindEntry entry;
      while (directory != nullptr && directory->next(mask, entry) == platform::SearchStep::kFound) {
        entries[std::string(entry.name)] = Shown{entry.attributes, entry.size, !(entry.id == platform::FileId{})};
      }
      return entries;
    });
    EXPECT_FALSE(found.first.empty());
    EXPECT_EQ(found.first, found.second) << "mask " << int{mask};
  }

  for (const char* name : {"sub", ".git", "to_deep", "file.txt", "missing"}) {
    auto opened = on_both([name](FileSystem& fs) {
      auto directory = fs.open_directory(".").directory;
      platform::DirectoryOpening opening = directory->open_subdirectory(name);
      return std::make_pair(opening.directory != nullptr, opening.failure);
    });
    EXPECT_EQ(opened.first, opened.second) << name;
  }
  for (const char* path : {".", "to_deep", "file.txt", "missing", "sub/deep/"}) {
    auto opened = on_both([path](FileSystem& fs) {
      platform::DirectoryOpening opening = fs.open_directory(path);
      return std::make_pair(opening.directory != nullptr, opening.failure);
    });
    EXPECT_EQ(opened.first, opened.second) << path;
  }
}

// The old system gives a drive's label only to a search for every bit;
// each mask the walk uses is asked for once.
TEST(MemoryFileSystemDosStyle, AVolumeLabelComesOnlyToTheMaskOfEveryBit) {
  MemoryFileSystem memory(platform::kDosPathStyle);
  platform_testing::FileInfo label;
  label.attributes = platform::kAttrVolume;
  memory.add_file("C:\\SURVEYOR", label);
  memory.add_file("C:\\A.TXT");
  for (std::uint8_t mask :
       {std::uint8_t{platform::kAttrAll}, std::uint8_t{platform::kAttrDirectory}, std::uint8_t{0}}) {
    auto directory = memory.open_directory("C:\\").directory;
    ASSERT_NE(directory, nullptr);
    std::string names;
    platform::FindEntry entry;
    while (directory->next(mask, entry) == platform::SearchStep::kFound) {
      names += entry.name;
      names += ' ';
    }
    EXPECT_EQ(names, mask == platform::kAttrAll ? "SURVEYOR A.TXT " : "A.TXT ") << int(mask);
  }
}

} // namespace
