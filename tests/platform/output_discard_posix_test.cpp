// The POSIX backend's own discard, with another process acting on the
// directory at each point between its steps: whatever that process puts on
// the name is never removed, and the run's own file never survives with
// anything in it.
#include "discard_steps.h"
#include "platform/file_system.h"
#include "test_support/folder_entries.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::posix::DiscardStep;

// What the other process does at a step. It runs inside the discard's own call, on the same
// thread, so its change to the directory falls exactly between two steps; empty means nobody acts.
std::function<void(DiscardStep)> acting;
// The steps in the order they came. It outlives a single discard, so a test that compares it after
// several must clear it between them.
std::vector<DiscardStep> reached;

// Recorded first, then acted on. The check matters because calling an empty std::function throws.
void on_step(DiscardStep step) {
  reached.push_back(step);
  if (acting) {
    acting(step);
  }
}

class OutputDiscard : public ::testing::Test {
protected:
  void SetUp() override {
    platform::posix::discard_step_hook = on_step;
    reached.clear();
  }
  void TearDown() override {
    // The hook and the action are globals that outlive the fixture. Left in place, a later discard
    // in the same program would call an action that holds the `this` of a test already gone.
    platform::posix::discard_step_hook = nullptr;
    acting = nullptr;
  }

  platform_testing::TemporaryFolder folder_{"output_discard_"};
  // Bound to the path inside folder_, so it has to be declared after it: members are initialised
  // in the order of their declaration.
  const fs::path& root_ = folder_.path();
};

TEST_F(OutputDiscard, WhatAnotherProcessPutsOnTheNameIsNeverRemoved) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& root, DiscardStep step)> act;
    std::map<std::string, std::string> left; // the folder's entries afterwards
  };
  const Case cases[] = {
      {"nobody acts: the name goes, and nothing is left beside it", nullptr, {}},
      {"another file is moved onto the name after the look: it stays there, whole",
       [](const fs::path& root, DiscardStep step) {
         // The run's file has just been recognised under out.csv. The rename puts another file on
         // that name in one step, so what the discard then moves aside is theirs and has to come
         // back to out.csv.
         if (step == DiscardStep::kLookedAtName) {
           platform_testing::write_file(root / "theirs", "their listing");
           fs::rename(root / "theirs", root / "out.csv");
         }
       },
       {{"out.csv", "their listing"}}},
      {"another file is made under the name once it is free: it stays",
       [](const fs::path& root, DiscardStep step) {
         // The run's file is already off the name here, so this creates a new file and does not
         // write into the run's.
         if (step == DiscardStep::kMovedAside) {
           platform_testing::write_file(root / "out.csv", "made meanwhile");
         }
       },
       {{"out.csv", "made meanwhile"}}},
      {"a link is moved onto the name after the look: it stays, and so does what it leads to",
       [](const fs::path& root, DiscardStep step) {
         if (step == DiscardStep::kLookedAtName) {
           platform_testing::write_file(root / "kept", "kept");
           fs::create_symlink(root / "kept", root / "link");
           // A rename moves the link itself, not the file it leads to, so out.csv becomes a link
           // to "kept". Removing it or emptying what it leads to would both show in the entries.
           fs::rename(root / "link", root / "out.csv");
         }
       },
       {{"out.csv", "-> kept"}, {"kept", "kept"}}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directory(root_);
    // An absent act must become an empty function. Wrapped in the lambda it would look callable to
    // on_step and throw when called.
    acting = c.act ? [&c, this](DiscardStep step) { c.act(root_, step); } : std::function<void(DiscardStep)>();
    platform::OutputOpening opening = platform::host_file_system().open_write((root_ / "out.csv").string());
    ASSERT_NE(opening.file, nullptr) << c.what;
    ASSERT_TRUE(opening.file->write("partial listing", 15));
    opening.file->discard();
    // Both steps, once each and in this order, prove that the act had its chance; without this a
    // case could pass because the hook was never called.
    EXPECT_EQ(reached, (std::vector<DiscardStep>{DiscardStep::kLookedAtName, DiscardStep::kMovedAside})) << c.what;
    // The whole folder is compared, so a file left behind under a name of the discard's own fails
    // the case as an extra entry.
    EXPECT_EQ(platform_testing::folder_entries(root_), c.left) << c.what;
    EXPECT_FALSE(opening.file->write("late", 4)) << c.what << ": nothing reaches the file after the discard";
    // SetUp runs once for the test and not for each case, so the next comparison would otherwise
    // find four steps.
    reached.clear();
  }
}

TEST_F(OutputDiscard, TwoFilesPutOnTheNameInTurnAreBothKept) {
  // One is moved onto the name after the look, so the discard moves it aside;
  // another takes the free name before it can go back. Neither is removed: the
  // first stays under the run's own name.
  acting = [this](DiscardStep step) {
    if (step == DiscardStep::kLookedAtName) {
      platform_testing::write_file(root_ / "first", "first");
      fs::rename(root_ / "first", root_ / "out.csv");
    } else {
      // Reached at kMovedAside, when "first" has left out.csv and the name is free. This takes it,
      // so "first" can no longer go back without replacing "second".
      platform_testing::write_file(root_ / "out.csv", "second");
    }
  };
  platform::OutputOpening opening = platform::host_file_system().open_write((root_ / "out.csv").string());
  ASSERT_NE(opening.file, nullptr);
  opening.file->discard();
  std::map<std::string, std::string> left = platform_testing::folder_entries(root_);
  // Asserted before the entries are taken apart: with out.csv erased, begin() needs one more entry
  // to point to.
  ASSERT_EQ(left.size(), 2U);
  EXPECT_EQ(left["out.csv"], "second");
  left.erase("out.csv");
  // The name that "first" ends up under cannot be foretold, so it is found as the one entry that
  // remains.
  EXPECT_EQ(left.begin()->second, "first");
}

TEST_F(OutputDiscard, ANameThatIsNotTheFileItselfStaysAndTheFileIsEmptied) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& root)> make;
    const char* opened;                      // the name the run was given
    std::map<std::string, std::string> left; // the folder's entries afterwards
  };
  // Opening follows a link, so in the first two cases the bytes land in target.csv while the name
  // given is link.csv. In the third, out.csv and other.csv are two names of one file: removing the
  // first leaves the contents reachable through the second, which is why the file must be emptied
  // as well.
  const Case cases[] = {
      {"a link to an existing file: link and file stay, the file empty",
       [](const fs::path& root) {
         platform_testing::write_file(root / "target.csv", "earlier");
         fs::create_symlink(root / "target.csv", root / "link.csv");
       },
       "link.csv",
       {{"link.csv", "-> target.csv"}, {"target.csv", ""}}},
      {"a link that led nowhere, whose file the run made: link and an empty file stay",
       [](const fs::path& root) { fs::create_symlink(root / "target.csv", root / "link.csv"); },
       "link.csv",
       {{"link.csv", "-> target.csv"}, {"target.csv", ""}}},
      {"a second name of the same file: the name given goes, the other keeps the file, empty",
       [](const fs::path& root) {
         platform_testing::write_file(root / "out.csv", "earlier");
         fs::create_hard_link(root / "out.csv", root / "other.csv");
       },
       "out.csv",
       {{"other.csv", ""}}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directory(root_);
    c.make(root_);
    platform::OutputOpening opening = platform::host_file_system().open_write((root_ / c.opened).string());
    ASSERT_NE(opening.file, nullptr) << c.what;
    ASSERT_TRUE(opening.file->write("partial listing", 15));
    opening.file->discard();
    // Closing after the discard lets the entries below also show that the close brings no bytes
    // back.
    opening.file->close();
    EXPECT_EQ(platform_testing::folder_entries(root_), c.left) << c.what;
  }
}

// The files below `root`, outside its folder elsewhere/, by their paths from it.
std::set<std::string> files_below(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = entry.path().lexically_relative(root).string();
    // rfind from position 0 can match only at the start, which makes it a prefix test. Directories
    // are passed over, so a folder that holds nothing but an empty sub/ gives an empty set.
    if (entry.is_regular_file() && relative.rfind("elsewhere", 0) != 0) {
      files.insert(relative);
    }
  }
  return files;
}

// The discard goes by the directory the file was made in, held from then
// on, and by short names of the run's own there that no one can foresee.
TEST_F(OutputDiscard, TheFileGoesFromItsOwnDirectoryWhateverHappensToItsPathOrTheCurrentDirectory) {
  // A path near the system's limit: with "/.discard-" and more in place of
  // its name, it would be too long to name anything.
  std::string deep = "sub";
  while (deep.size() < 3950) {
    deep.append("/").append(120, 'd');
  }
  // The loop stops after 33 turns at 3 + 33 * 121 = 3996 bytes. The slash makes 3997, and since
  // C++17 that append is done before the size is taken, so 92 letters bring the path to 4089.
  deep.append("/").append(4089 - deep.size(), 'o');
  std::set<std::string> foreseen;
  for (int opened = 1; opened <= 400; ++opened) {
    // Built with this process's own id, as the discard runs in this process too: with id 1234,
    // sub/.discard-1234-1 up to sub/.discard-1234-400.
    std::string name("sub/.discard-");
    name.append(std::to_string(getpid())).append("-").append(std::to_string(opened));
    foreseen.insert(name);
  }
  struct Case {
    const char* what;
    std::string opened;                                  // relative to the folder, which is current
    std::function<void(const fs::path& root)> meanwhile; // between the opening and the discard
    std::set<std::string> left;                          // files below the folder afterwards
  };
  const Case cases[] = {
      {"the current directory changed: the file the run made goes, not the one that is now sub/out.csv there",
       "sub/out.csv",
       [](const fs::path& root) { fs::current_path(root / "elsewhere"); },
       {}},
      {"its directory renamed and another made under its name: the file goes from where it is",
       "sub/out.csv",
       [](const fs::path& root) {
         // The run's file is now moved/out.csv, and its old path leads to a different file. Only
         // the latter may be left; the emptied moved/ does not count, being a directory.
         fs::rename(root / "sub", root / "moved");
         fs::create_directory(root / "sub");
         platform_testing::write_file(root / "sub" / "out.csv", "another");
       },
       {"sub/out.csv"}},
      {"a path of 4089 bytes", deep, nullptr, {}},
      {"names of the form the discard once used are there already: they stay", "sub/out.csv",
       [&foreseen](const fs::path& root) {
         for (const std::string& name : foreseen) {
           platform_testing::write_file(root / name, "");
         }
       },
       foreseen},
  };
  // The current directory belongs to the whole process, so it is noted here and put back after
  // each case, before the results are looked at.
  const fs::path start = fs::current_path();
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directories((root_ / c.opened).parent_path());
    fs::create_directories(root_ / "elsewhere" / "sub");
    platform_testing::write_file(root_ / "elsewhere" / "sub" / "out.csv", "theirs");
    fs::current_path(root_);
    platform::OutputOpening opening = platform::host_file_system().open_write(c.opened);
    // Not an ASSERT, which would return at once and leave the process inside the temporary folder.
    EXPECT_NE(opening.file, nullptr) << c.what;
    if (opening.file != nullptr) {
      EXPECT_TRUE(opening.file->write("partial listing", 15)) << c.what;
      if (c.meanwhile) {
        c.meanwhile(root_);
      }
      opening.file->discard();
    }
    fs::current_path(start);
    EXPECT_EQ(files_below(root_), c.left) << c.what;
    EXPECT_EQ(platform_testing::folder_entries(root_ / "elsewhere" / "sub"),
              (std::map<std::string, std::string>{{"out.csv", "theirs"}}))
        << c.what;
  }
}

TEST_F(OutputDiscard, AFileClosedCompleteIsLeftAsItIs) {
  platform::OutputOpening opening = platform::host_file_system().open_write((root_ / "out.csv").string());
  ASSERT_NE(opening.file, nullptr);
  ASSERT_TRUE(opening.file->write("listing", 7));
  ASSERT_TRUE(opening.file->close());
  opening.file->discard();
  EXPECT_EQ(platform_testing::folder_entries(root_), (std::map<std::string, std::string>{{"out.csv", "listing"}}));
  // No step was reported at all: after a complete close the discard does not get as far as looking
  // at the name.
  EXPECT_TRUE(reached.empty());
}

} // namespace
