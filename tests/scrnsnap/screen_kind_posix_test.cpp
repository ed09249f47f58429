// What the program takes as its screen: a console memory device with
// attributes or a saved image, reached by any name. Everything else, above
// all a terminal that would wait for a line, is refused at once, before it is
// read, in one line; every run here must end within a few seconds.
#include "screens.h"

#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform_testing::ChildOutcome;
using platform_testing::ChildSetup;

constexpr unsigned kSeconds = 5;

class ScreenKind : public platform_testing::ProgramTest {
protected:
  ScreenKind() : ProgramTest("SCRNSNAP", "scrnsnap_kind_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    directory_ = folder();
  }

  ChildOutcome run(const std::string& screen, std::vector<std::string> arguments) {
    ChildSetup setup;
    setup.program = binary_;
    setup.arguments = std::move(arguments);
    setup.environment.push_back("SCRNSNAP_SCREEN=" + screen);
    setup.output_path = output_path();
    setup.time_limit_seconds = kSeconds;
    return platform_testing::run_program(setup);
  }
  std::string output_path() const { return (directory_ / "out.txt").string(); }

  fs::path directory_;
};

TEST_F(ScreenKind, AnythingButAConsoleMemoryDeviceOrASavedScreenIsRefused) {
  ASSERT_EQ(mkfifo((directory_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/tty1", directory_ / "terminal-link");
  struct Case {
    const char* shows;
    std::string screen;
  };
  const Case cases[] = {
      {"a virtual console's terminal", "/dev/tty1"},
      {"a link to that terminal", (directory_ / "terminal-link").string()},
      {"the terminal of the console on display", "/dev/tty0"},
      {"the system console", "/dev/console"},
      {"a serial line", "/dev/ttyS0"},
      {"the pseudo-terminal multiplexer", "/dev/ptmx"},
      {"a FIFO with no writer", (directory_ / "fifo").string()},
      {"a device with endless data", "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shows) + ": " + c.screen);
    struct stat status {};
    if (::stat(c.screen.c_str(), &status) != 0) {
      std::cout << "[ SKIPPED  ] " << c.screen << " does not exist here\n";
      continue;
    }
    ChildOutcome outcome = run(c.screen, {"0", "23"});
    EXPECT_EQ(outcome.signal, 0) << "the run must end by itself within " << kSeconds << " seconds";
    EXPECT_EQ(platform_testing::byte_difference(outcome.err, "ERROR! Cannot read the screen " + c.screen +
                                                                 ": not a console memory device (/dev/vcsaN) or a "
                                                                 "saved screen\r\n"),
              "");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(platform_testing::read_file(output_path()), "");
  }
}

// The screen is looked at before the arguments, so even the usage text must
// not wait for a terminal.
TEST_F(ScreenKind, UsageDoesNotWaitForATerminal) {
  ASSERT_EQ(mkfifo((directory_ / "fifo").c_str(), 0600), 0);
  for (const std::string& screen : {std::string("/dev/tty1"), (directory_ / "fifo").string()}) {
    struct stat status {};
    if (::stat(screen.c_str(), &status) != 0) {
      std::cout << "[ SKIPPED  ] " << screen << " does not exist here\n";
      continue;
    }
    ChildOutcome outcome = run(screen, {});
    EXPECT_EQ(outcome.signal, 0) << screen << ": the run must end by itself within " << kSeconds << " seconds";
    EXPECT_EQ(outcome.exit_code, 0) << screen;
    EXPECT_EQ(outcome.err.substr(0, 20), "\r\nSCRNSNAP  Ver: 1.3") << screen;
  }
}

TEST_F(ScreenKind, ASavedScreenIsReadThroughALink) {
  fs::create_symlink(scrnsnap_testing::fixture("ruler80.img"), directory_ / "screen-link");
  ChildOutcome outcome = run((directory_ / "screen-link").string(), scrnsnap_testing::every_option());
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(
      platform_testing::byte_difference(platform_testing::read_file(output_path()),
                                        platform_testing::read_file(scrnsnap_testing::fixture("ruler80-all.out"))),
      "");
}

} // namespace
