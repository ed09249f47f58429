// What every program's run rests on, tried on the three built programs on a
// POSIX host: a pipe whose reader has gone is a stream that fails, not a
// signal that ends the run; and memory that runs out, from the start on,
// ends a run with the program's one line and exit code 1, never a signal.
#include "test_support/child_process.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

class ProgramStart : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(base_ / "tree" / "sub");
    std::ofstream(base_ / "tree" / "a.txt") << "a";
    std::ofstream(base_ / "tree" / "sub" / "b.txt") << "b";
    std::ofstream listing(base_ / "listing.txt");
    for (int line = 0; line < 200; ++line) {
      listing << "line " << line << "\n";
    }
  }

  ChildSetup setup(const char* program, std::vector<std::string> arguments) const {
    ChildSetup child;
    child.program = program;
    child.arguments = std::move(arguments);
    child.directory = base_.string();
    child.environment.push_back(std::string("SCRNSNAP_SCREEN=") + SCREEN_FILE);
    return child;
  }

  platform_testing::TemporaryFolder folder_{"program_start_"};
  const fs::path& base_ = folder_.path();
};

TEST_F(ProgramStart, APipeWhoseReaderHasGoneFailsAsAStreamAndTheRunStillCleansUp) {
  struct Case {
    const char* what;
    ChildSetup child;
    bool out_closed; // else standard error
    int exit_code;
    std::string err; // when standard error is still there
  };
  const Case cases[] = {
      {"treelist's message cannot be written: the output is still removed",
       setup(TREELIST_BINARY, {"1", "out.csv", "nowhere"}), false, 1, ""},
      {"treelist's usage text cannot be written", setup(TREELIST_BINARY, {}), false, 0, ""},
      {"paginate's pages cannot be written: its write error", setup(PAGINATE_BINARY, {"1", "listing.txt"}), true, 1,
       "ERROR! Cannot write output!\r\n"},
      {"paginate's message cannot be written", setup(PAGINATE_BINARY, {"99", "listing.txt"}), false, 1, ""},
      {"scrnsnap's blocks cannot be written: its write error", setup(SCRNSNAP_BINARY, {"1", "2", "3"}), true, 1,
       "ERROR! Cannot write output!\r\n"},
      {"scrnsnap's usage text cannot be written", setup(SCRNSNAP_BINARY, {}), false, 0, ""},
  };
  for (const Case& c : cases) {
    ChildSetup child = c.child;
    (c.out_closed ? child.out_to_closed_pipe : child.err_to_closed_pipe) = true;
    ChildOutcome outcome = platform_testing::run_child(child);
    EXPECT_EQ(outcome.signal, 0) << c.what;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(outcome.err, c.err) << c.what;
    EXPECT_FALSE(fs::exists(base_ / "out.csv")) << c.what;
  }
}

// Each program under address-space limits from the lowest at which the
// system's loader starts it at all (the first at which the program itself
// ends the run) up to one under which the run completes: every run completes
// or ends with the program's one line and exit code 1.
TEST_F(ProgramStart, MemoryThatRunsOutFromTheStartOnEndsTheRunWithItsOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need address space of their own";
#else
  std::vector<std::string> many(200000, "0");
  constexpr std::uint64_t kFine = 16 * 1024;
  constexpr std::uint64_t kCoarse = 128 * 1024; // each start copies 200,000 arguments
  struct Case {
    const char* what;
    ChildSetup child;
    std::string line; // the program's one line for memory that runs out
    std::function<bool(const ChildOutcome&)> completed;
    std::uint64_t step; // between the limits of the table
  };
  const Case cases[] = {
      {"treelist listing a tree", setup(TREELIST_BINARY, {"1", "out.csv", "tree"}),
       "*ERROR* Directory tree too deep\r\n", [](const ChildOutcome& run) { return run.exit_code == 0; }, kFine},
      {"paginate formatting a file", setup(PAGINATE_BINARY, {"11", "listing.txt", "A listing"}),
       "ERROR! Not enough memory!\r\n",
       [](const ChildOutcome& run) { return run.exit_code == 0 && run.out.size() > 2000; }, kFine},
      {"scrnsnap with a few options", setup(SCRNSNAP_BINARY, {"1", "2", "24"}), "ERROR! Not enough memory!\r\n",
       [](const ChildOutcome& run) { return run.exit_code == 0 && !run.out.empty(); }, kFine},
      {"scrnsnap with 200,000 options", setup(SCRNSNAP_BINARY, many), "ERROR! Not enough memory!\r\n",
       [](const ChildOutcome& run) { return run.exit_code == 0; }, kCoarse},
  };
  for (const Case& c : cases) {
    auto run_under = [&c](std::uint64_t limit) {
      ChildSetup child = c.child;
      child.memory_limit = limit;
      return platform_testing::run_child(child);
    };
    // Below the lowest limit the program never runs: the loader gives up
    // with its own message and exit code 127, which the programs never use,
    // or the system cannot even build the process and ends it by SIGSEGV
    // before it says a word. That limit is found by halving, to the step of
    // the table.
    auto started = [](const ChildOutcome& run) {
      return run.exit_code != platform_testing::kChildNotStarted &&
             !(run.signal == SIGSEGV && run.err.empty() && run.out.empty());
    };
    std::uint64_t below = 1024 * 1024;
    std::uint64_t lowest = 256 * 1024 * 1024;
    ASSERT_TRUE(started(run_under(lowest))) << c.what;
    while (lowest - below > c.step) {
      std::uint64_t middle = below + (lowest - below) / 2;
      (started(run_under(middle)) ? lowest : below) = middle;
    }
    bool completed = false;
    int ran_out = 0;
    for (std::uint64_t limit = lowest; !completed && limit < 256 * 1024 * 1024; limit += c.step) {
      ChildOutcome outcome = run_under(limit);
      std::string what = std::string(c.what) + " under " + std::to_string(limit / 1024) + " KiB";
      // Near the lowest limit the loader's own needs vary from run to run,
      // so it may still give up now and then above it, but never by a signal.
      if (outcome.exit_code == platform_testing::kChildNotStarted) {
        continue;
      }
      completed = c.completed(outcome);
      if (completed) {
        break;
      }
      ++ran_out;
      EXPECT_EQ(outcome.signal, 0) << what;
      EXPECT_EQ(outcome.exit_code, 1) << what << ": " << outcome.err;
      EXPECT_EQ(outcome.err, c.line) << what;
      EXPECT_FALSE(fs::exists(base_ / "out.csv")) << what << ": a listing left behind";
    }
    EXPECT_TRUE(completed) << c.what << ": no limit let it complete";
    fs::remove(base_ / "out.csv");
    RecordProperty(std::string(c.what) + ": lowest KiB", std::to_string(lowest / 1024));
    RecordProperty(std::string(c.what) + ": runs out of memory", std::to_string(ran_out));
  }
#endif
}

} // namespace
