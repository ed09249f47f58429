// The built program's cleanup of its output file on a POSIX host: names that
// are links, a file that another process moves onto the name while the run
// ends, and the signals that end a run during its walk. The output is
// removed only where the name is the file itself, emptied otherwise, and
// never anything that another process put there.
#include "test_support/child_process.h"
#include "test_support/folder_entries.h"
#include "test_support/program_test.h"
#include "test_support/temporary_folder.h"
#include "test_support/unprivileged_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;
using Clock = std::chrono::steady_clock;

// Events of one folder, so that the test can act the moment the run does.
class FolderEvents {
public:
  FolderEvents(const fs::path& folder, std::uint32_t mask) : fd_(inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0) {
      inotify_add_watch(fd_, folder.c_str(), mask);
    }
  }
  ~FolderEvents() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  bool usable() const { return fd_ >= 0; }

  // Waits for an event of `mask` on `name`, taking the events before it;
  // false after `seconds` without one.
  bool wait_for(const std::string& name, std::uint32_t mask, int seconds = 10) {
    Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (true) {
      while (!pending_.empty()) {
        auto [happened, on] = pending_.front();
        pending_.pop_front();
        if ((happened & mask) != 0 && on == name) {
          return true;
        }
      }
      if (Clock::now() >= end) {
        return false;
      }
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) {
        continue;
      }
      alignas(inotify_event) char buffer[4096];
      ssize_t count = read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        pending_.emplace_back(event->mask, event->len > 0 ? std::string(event->name) : std::string());
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

private:
  int fd_;
  std::deque<std::pair<std::uint32_t, std::string>> pending_;
};

class TreelistCleanup : public ::testing::Test {
protected:
  void SetUp() override {
    binary_ = platform_testing::program_setting("TREELIST");
    ASSERT_FALSE(binary_.empty()) << "TREELIST must name the built program";
    fs::create_directory(base_ / "out");
  }

  ChildSetup child(std::vector<std::string> arguments) const {
    ChildSetup setup;
    setup.program = binary_;
    setup.arguments = std::move(arguments);
    setup.directory = (base_ / "out").string();
    return setup;
  }

  std::string binary_;
  platform_testing::TemporaryFolder folder_{"treelist_cleanup_"};
  const fs::path& base_ = folder_.path();
};

TEST_F(TreelistCleanup, ALinkNamedAsTheOutputIsNeverRemovedAndWhatItLeadsToIsLeftEmpty) {
  struct Case {
    const char* what;
    const char* target; // of the link out.csv, in out/ unless absolute
    bool target_there;  // before the run, holding an earlier listing
  };
  const Case cases[] = {
      {"a link to a file: link and file stay, the file empty", "real.csv", true},
      {"a link that led nowhere: link and the empty file the run made stay", "made.csv", false},
      {"a link to a device: both stay", "/dev/null", true},
  };
  for (const Case& c : cases) {
    fs::remove_all(base_ / "out");
    fs::create_directory(base_ / "out");
    fs::path target = fs::path(c.target).is_absolute() ? fs::path(c.target) : base_ / "out" / c.target;
    if (c.target_there && !fs::path(c.target).is_absolute()) {
      platform_testing::write_file(target, "an earlier listing");
    }
    fs::create_symlink(c.target, base_ / "out" / "out.csv");
    ChildOutcome outcome = platform_testing::run_program(child({"1", "out.csv", (base_ / "nowhere").string()}));
    EXPECT_EQ(outcome.exit_code, 1) << c.what;
    EXPECT_EQ(outcome.err, "*ERROR* Search path unknown\r\n") << c.what;
    EXPECT_TRUE(fs::is_symlink(base_ / "out" / "out.csv")) << c.what;
    if (fs::path(c.target).is_absolute()) {
      EXPECT_TRUE(fs::is_character_file(target)) << c.what;
    } else {
      EXPECT_EQ(platform_testing::folder_entries(base_ / "out"),
                (std::map<std::string, std::string>{{"out.csv", std::string("-> ") + c.target}, {c.target, ""}}))
          << c.what;
    }
  }
}

TEST_F(TreelistCleanup, StandardOutputNamedAsTheOutputStaysALinkAndItsFileIsEmptied) {
  // As the user nobody, as a caller without the right to remove /dev/stdout.
  fs::permissions(base_, fs::perms::all);
  fs::permissions(base_ / "out", fs::perms::all);
  fs::path redirected = base_ / "out" / "list.csv";
  platform_testing::write_file(redirected, "");
  fs::permissions(redirected, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  ChildSetup setup = child({"1", "/dev/stdout", (base_ / "nowhere").string()});
  platform_testing::NobodysCopy copy = platform_testing::copy_for_nobody(binary_, base_);
  if (copy.path.empty()) {
    GTEST_SKIP() << copy.why_not;
  }
  setup.program = copy.path;
  setup.output_path = redirected.string();
  setup.unprivileged = true;
  ChildOutcome outcome = platform_testing::run_program(setup);
  EXPECT_EQ(outcome.exit_code, 1) << outcome.failure;
  EXPECT_EQ(outcome.err, "*ERROR* Search path unknown\r\n");
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  EXPECT_TRUE(fs::exists(redirected));
  EXPECT_EQ(fs::file_size(redirected), 0U);
}

// The run fails once its output is open; another process, woken when the
// output is made, moves its own file onto the output's name at a moment that
// sweeps, run by run, from the output's creation to past its removal, the
// removal's own steps included. That file is never removed. (A delete that
// looked at the name and then removed it removed that file in a few of
// these runs.)
TEST_F(TreelistCleanup, AFileMovedOntoTheNameWhileTheRunEndsIsNeverRemoved) {
  // A path of very many short steps makes each look-up of the name slow, so
  // that a moment between two look-ups is one that the sweep can hit.
  fs::path folder = base_ / "out";
  while (folder.string().size() < 3000) {
    folder /= "d";
    fs::create_directory(folder);
  }
  const std::string output = (folder / "out.csv").string();

  // One run; without moving, it tells how long the run takes from creating
  // its output to removing it, seen from where the moving process wakes.
  auto one_run = [&](std::chrono::nanoseconds delay, bool move) {
    FolderEvents events(folder, IN_CREATE | IN_DELETE | IN_MOVED_FROM);
    std::chrono::nanoseconds took{0};
    ChildSetup setup = child({"1", output, (base_ / "nowhere").string()});
    setup.while_running = [&](int) {
      if (!events.wait_for("out.csv", IN_CREATE)) {
        return;
      }
      Clock::time_point woke = Clock::now();
      if (move) {
        while (Clock::now() - woke < delay) {
        }
        fs::rename(folder / "theirs", folder / "out.csv");
      } else if (events.wait_for("out.csv", IN_DELETE | IN_MOVED_FROM)) {
        took = Clock::now() - woke;
      }
    };
    ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_EQ(outcome.exit_code, 1);
    return took;
  };
  std::vector<std::chrono::nanoseconds> took;
  took.reserve(21);
  for (int i = 0; i < 21; ++i) {
    took.push_back(one_run({}, false));
  }
  std::sort(took.begin(), took.end());
  const std::chrono::nanoseconds typical = took[took.size() / 2];
  ASSERT_TRUE(FolderEvents(folder, IN_CREATE).usable());
  ASSERT_GT(typical.count(), 0) << "the run never removed its output";

  int removed = 0;
  constexpr int kRuns = 400;
  for (int i = 0; i < kRuns; ++i) {
    platform_testing::write_file(folder / "theirs", "their listing");
    // From well before the removal to just after it.
    one_run(typical * (i % 200) / 100, true);
    std::map<std::string, std::string> left = platform_testing::folder_entries(folder);
    bool kept = left.size() == 1 && left.begin()->second == "their listing";
    removed += kept ? 0 : 1;
    EXPECT_TRUE(kept) << "run " << i << ": " << left.size() << " entries left";
    for (const auto& [name, bytes] : left) {
      fs::remove(folder / name);
    }
  }
  EXPECT_EQ(removed, 0) << "of " << kRuns << " runs";
}

// A tree whose listing fills the output's buffer several times, so that a
// signal can come while part of it is written.
void make_tree(const fs::path& root) {
  for (int directory = 0; directory < 8; ++directory) {
    fs::path folder = root / ("directory_" + std::to_string(directory));
    fs::create_directories(folder);
    for (int file = 0; file < 1000; ++file) {
      std::ofstream(folder / ("a_file_with_a_long_name_" + std::to_string(file) + ".txt"));
    }
  }
}

TEST_F(TreelistCleanup, ASignalDuringTheWalkDiscardsTheOutputAndEndsTheRunByThatSignal) {
  struct Case {
    const char* what;
    int signal;
    bool through_link; // out.csv a link to real.csv
    std::map<std::string, std::string> left;
  };
  // Every signal whose default action ends a process, the real-time ones
  // among them, discards first.
  const Case cases[] = {
      {"SIGTERM: the output is removed", SIGTERM, false, {}},
      {"SIGINT: the output is removed", SIGINT, false, {}},
      {"SIGHUP: the output is removed", SIGHUP, false, {}},
      {"SIGQUIT: the output is removed", SIGQUIT, false, {}},
      {"SIGALRM: the output is removed", SIGALRM, false, {}},
      {"SIGUSR1: the output is removed", SIGUSR1, false, {}},
      {"SIGUSR2: the output is removed", SIGUSR2, false, {}},
      {"SIGXCPU: the output is removed", SIGXCPU, false, {}},
      {"SIGVTALRM: the output is removed", SIGVTALRM, false, {}},
      {"SIGPROF: the output is removed", SIGPROF, false, {}},
      {"SIGIO: the output is removed", SIGIO, false, {}},
      {"SIGPWR: the output is removed", SIGPWR, false, {}},
      {"SIGSTKFLT: the output is removed", SIGSTKFLT, false, {}},
      {"the first real-time signal: the output is removed", SIGRTMIN, false, {}},
      {"the last real-time signal: the output is removed", SIGRTMAX, false, {}},
      {"SIGTERM through a link: link and file stay, the file empty",
       SIGTERM,
       true,
       {{"out.csv", "-> real.csv"}, {"real.csv", ""}}},
  };
  make_tree(base_ / "tree");
  for (const Case& c : cases) {
    fs::remove_all(base_ / "out");
    fs::create_directory(base_ / "out");
    if (c.through_link) {
      fs::create_symlink("real.csv", base_ / "out" / "out.csv");
    }
    const std::string written = c.through_link ? "real.csv" : "out.csv";
    FolderEvents events(base_ / "out", IN_MODIFY);
    std::uintmax_t partial = 0;
    ChildSetup setup = child({"1", "out.csv", (base_ / "tree").string()});
    setup.while_running = [&](int pid) {
      // Stopped at its first block of records (the emptying at the start
      // shows as a change too), so that the signal surely comes while the
      // walk goes on.
      std::error_code unknown;
      while (events.wait_for(written, IN_MODIFY)) {
        if (fs::file_size(base_ / "out" / written, unknown) > 0 && !unknown) {
          kill(pid, SIGSTOP);
          partial = fs::file_size(base_ / "out" / written);
          kill(pid, c.signal);
          kill(pid, SIGCONT);
          break;
        }
      }
    };
    ChildOutcome outcome = platform_testing::run_program(setup);
    EXPECT_GT(partial, 0U) << c.what << ": the signal came before any record was written";
    EXPECT_EQ(outcome.signal, c.signal) << c.what << ": exit code " << outcome.exit_code;
    EXPECT_EQ(outcome.err, "") << c.what;
    EXPECT_EQ(platform_testing::folder_entries(base_ / "out"), c.left) << c.what;
  }
}

} // namespace
