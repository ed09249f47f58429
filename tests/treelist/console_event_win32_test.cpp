// Ctrl-Break during a walk on Windows: the output is discarded and the run
// ends as the console ends it, with STATUS_CONTROL_C_EXIT.
#include "test_support/child_process.h"
#include "test_support/program_test.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include <windows.h>

namespace {

namespace fs = std::filesystem;

TEST(ConsoleEvent, CtrlBreakDuringTheWalkDiscardsTheOutputAndEndsTheRunAsTheConsoleDoes) {
  const std::string binary = platform_testing::program_setting("TREELIST");
  ASSERT_FALSE(binary.empty()) << "TREELIST must name the built program";
  const platform_testing::TemporaryFolder folder("treelist_console_event_");
  // A listing that fills the output's buffer several times over, so that the
  // event can come while part of it is written.
  for (int directory = 0; directory < 3; ++directory) {
    fs::path sub = folder / ("directory_" + std::to_string(directory));
    fs::create_directories(sub);
    for (int file = 0; file < 1000; ++file) {
      std::ofstream(sub / ("a_file_with_a_long_name_" + std::to_string(file) + ".txt"));
    }
  }
  // The event goes to the processes of the console this test shares with
  // the run; a test started without one makes one.
  if (::GetConsoleWindow() == nullptr) {
    ::AllocConsole();
  }
  platform_testing::ChildSetup setup;
  setup.program = binary;
  setup.arguments = {"1", "out.csv", "."};
  setup.directory = folder.path().string();
  setup.new_process_group = true;
  std::uintmax_t partial = 0;
  bool sent = false;
  DWORD refusal = 0;
  setup.while_running = [&](int pid) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code unknown;
    while (std::chrono::steady_clock::now() < end) {
      partial = fs::file_size(folder / "out.csv", unknown);
      if (!unknown && partial > 0) {
        sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(pid)) != 0;
        refusal = sent ? 0 : ::GetLastError();
        return;
      }
      std::this_thread::yield();
    }
  };
  platform_testing::ChildOutcome outcome = platform_testing::run_program(setup);
  ASSERT_GT(partial, 0U) << "no record was written while the run went on";
  if (!sent) {
    GTEST_SKIP() << "this console cannot send Ctrl-Break to a process group (error " << refusal
                 << "), as Wine's cannot";
  }
  EXPECT_EQ(static_cast<DWORD>(outcome.exit_code), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  EXPECT_FALSE(fs::exists(folder / "out.csv"));
}

} // namespace
