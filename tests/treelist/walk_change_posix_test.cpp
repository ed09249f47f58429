// The walk on the host's file system while another hand changes the tree:
// real directories removed, added, renamed and replaced by a link between
// two of the walk's steps.
#include "walk.h"

#include "platform/file_system.h"
#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using treelist::Mode;
using treelist::WalkOutcome;

// What the walk has entered so far, and the change to make at one of its
// openings of a subdirectory.
struct Changer {
  // Bare names, without the path above them; an opening that gave no directory is not recorded.
  std::vector<std::string> entered;
  // Counted from one: it is compared after a name is appended, so the default 0 matches no
  // opening.
  std::size_t at = 0;
  // Runs at most once, since `entered` grows by one at a time and passes `at` once.
  std::function<void(const std::vector<std::string>& entered)> change;
};

// A directory of the host that tells the changer of every subdirectory the
// walk opens below it.
class Watched final : public platform::Directory {
public:
  Watched(std::unique_ptr<platform::Directory> inner, Changer& changer) : inner_(std::move(inner)), changer_(changer) {}
  platform::SearchStep next(std::uint8_t mask, platform::FindEntry& entry) override {
    return inner_->next(mask, entry);
  }
  void restart() override { inner_->restart(); }
  bool passed_over_subdirectory() const override { return inner_->passed_over_subdirectory(); }
  platform::FileId id() const override { return inner_->id(); }
  // Wraps what it opens with the same changer, so one count runs through all levels. The change is
  // made after the host has opened the directory and before the walk gets it, so the walk already
  // holds that directory when the tree changes under it.
  platform::DirectoryOpening open_subdirectory(std::string_view name) override {
    platform::DirectoryOpening opening = inner_->open_subdirectory(name);
    if (opening.directory != nullptr) {
      opening.directory = std::make_unique<Watched>(std::move(opening.directory), changer_);
      changer_.entered.emplace_back(name);
      if (changer_.entered.size() == changer_.at) {
        changer_.change(changer_.entered);
      }
    }
    return opening;
  }

private:
  std::unique_ptr<platform::Directory> inner_;
  // Shared by every level of one walk, so it must outlive them all.
  Changer& changer_;
};

// GCC 12 takes "s" + std::to_string(i) for an overlapping copy.
std::string numbered(const char* prefix, int i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

void make_file(const stdfs::path& path, std::size_t size) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// The listing's records by their directory field, each with how often it came.
std::map<std::string, int> directories_listed(const std::string& records) {
  std::map<std::string, int> counts;
  std::istringstream lines(records);
  for (std::string line; std::getline(lines, line);) {
    // The first quoted field is the directory: in `,"s0/","F",...` the quotes stand at 1 and 5, so
    // the 5 - 1 - 1 = 3 bytes from 2 on give `s0/`. A file of the root gives the empty string.
    std::size_t open = line.find('"');
    ++counts[line.substr(open + 1, line.find('"', open + 1) - open - 1)];
  }
  return counts;
}

TEST(WalkUnderChange, OnTheHostUnchangedDirectoriesAreListedOnceAndNothingOutsideTheRoot) {
  constexpr int kWidth = 40;
  struct Case {
    const char* what;
    std::function<void(const stdfs::path& top, const stdfs::path& forty, const std::vector<std::string>& entered)>
        change;
    int added; // directories that may come at most once beside the forty
  };
  const Case cases[] = {
      {"the subdirectory walked first removed at the 20th",
       [](const stdfs::path&, const stdfs::path& forty, const std::vector<std::string>& entered) {
         // Index 0 of 20 names, or index 1 of 21 where `w` was entered first. The host's directory
         // order is not fixed, so the name has to come from `entered`.
         stdfs::remove_all(forty / entered[entered.size() - 20]);
       },
       0},
      {"six added at the 20th",
       [](const stdfs::path&, const stdfs::path& forty, const std::vector<std::string>&) {
         for (int i = 0; i < 6; ++i) {
           make_file(forty / numbered("new", i) / "f", 1);
         }
       },
       6},
      {"the root renamed",
       [](const stdfs::path& top, const stdfs::path&, const std::vector<std::string>&) {
         stdfs::rename(top / "root", top / "moved");
       },
       0},
      {"the root replaced by a link to another tree",
       [](const stdfs::path& top, const stdfs::path&, const std::vector<std::string>&) {
         // The name must be free before the link can take it.
         stdfs::rename(top / "root", top / "moved");
         stdfs::create_directory_symlink(top / "other", top / "root");
       },
       0},
  };
  for (const char* below : {"", "w/"}) {
    for (const Case& c : cases) {
      std::string where = std::string(c.what) + ", forty in root/" + below;
      platform_testing::TemporaryFolder folder("treelist_change_");
      const stdfs::path& top = folder.path();
      const stdfs::path forty = top / "root" / below;
      make_file(top / "root" / "top", 1);
      for (int i = 0; i < kWidth; ++i) {
        // One file in each, so the number of records for a directory is the number of times it was
        // listed.
        make_file(forty / numbered("s", i) / "f", 1);
      }
      // The other tree repeats 21 of the names and adds `elsewhere/`, so a walk that strayed
      // through the link would list a directory twice or one that is not expected.
      for (int i = 0; i < 21; ++i) {
        make_file(top / "other" / numbered("s", i) / "f", 1);
        make_file(top / "other" / "elsewhere" / numbered("o", i), 1);
      }

      Changer changer;
      // The twentieth of the forty: one level down, w/ is entered first.
      changer.at = *below == '\0' ? 20 : 21;
      changer.change = [&](const std::vector<std::string>& entered) { c.change(top, forty, entered); };
      platform::FileSystem& fs = platform::host_file_system();
      const std::string root = (top / "root").string() + "/";
      platform::DirectoryResolution resolved = fs.resolve_directory(root);
      ASSERT_NE(resolved.opened.directory, nullptr) << where;
      // Wrapping the root is enough, as the levels below are wrapped when they are opened. The
      // root itself is not counted.
      resolved.opened.directory = std::make_unique<Watched>(std::move(resolved.opened.directory), changer);

      platform_testing::MemorySink sink;
      WalkOutcome outcome{};
      {
        platform::TextWriter out(sink, platform::TextWriter::Buffering::kBuffered, 16);
        outcome =
            treelist::walk(std::move(resolved.opened), treelist::Listing{Mode::kWholeTree, root, {}}, fs.style(), out)
                .outcome;
      }
      EXPECT_EQ(outcome, WalkOutcome::kComplete) << where;
      std::map<std::string, int> listed = directories_listed(sink.data());
      // operator[] gives 0 for a directory that never came, so a missing one fails here just as a
      // repeated one does.
      EXPECT_EQ(listed[""], 1) << where;
      listed.erase("");
      for (int i = 0; i < kWidth; ++i) {
        std::string directory = std::string(below) + numbered("s", i) + "/";
        EXPECT_EQ(listed[directory], 1) << where << ": " << directory << " listed once";
        listed.erase(directory);
      }
      int added = 0;
      for (const auto& [directory, count] : listed) {
        // The root and the forty are erased by now, so what remains must be one of the added, such
        // as `w/new3/`.
        EXPECT_TRUE(directory.rfind(std::string(below) + "new", 0) == 0 && count == 1)
            << where << ": " << directory << " listed " << count << " times";
        ++added;
      }
      // An upper bound only: POSIX leaves open whether a directory being read shows entries added
      // meanwhile.
      EXPECT_LE(added, c.added) << where;
    }
  }
}

} // namespace
