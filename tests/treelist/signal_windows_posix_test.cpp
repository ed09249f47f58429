// The moments at which a signal once cut a run's cleanup short, reached
// through the code's own hooks in a child process of the test: after the
// cleanup took the armed output and before it discarded it, and between the
// output's create and its arming. The signal is held at either point and
// taken once the output can be discarded: the run ends by the signal, and no
// file of it is left.
#include "treelist.h"

#include "../../platform/src/cleanup_steps.h"
#include "../../platform/src/process_start.h"
#include "discard_steps.h"
#include "platform/cleanup.h"
#include "platform/file_system.h"
#include "platform/program.h"
#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void send_term() { ::raise(SIGTERM); }

// Arms an output that holds a partial listing, then runs the cleanup with a
// signal sent once it has taken the output.
void cleanup_with_signal_at_the_taking(const std::string& out) {
  platform::OutputOpening opening = platform::host_file_system().open_write(out);
  if (opening.file == nullptr || !opening.file->write("partial listing\r\n", 17)) {
    ::_exit(3);
  }
  platform::arm_cleanup(*opening.file);
  platform::cleanup_taken_hook = send_term;
  platform::run_cleanup();
}

// The program's own run, with a signal sent once its output is created.
void run_with_signal_at_the_create(const std::string& out, const std::string& tree) {
  platform::posix::created_hook = send_term;
  platform_testing::MemorySink out_sink;
  platform_testing::MemorySink err_sink;
  platform::TextWriter out_writer(out_sink);
  platform::TextWriter err_writer(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out_writer, err_writer, platform::host_file_system()};
  treelist::run({"1", out, tree}, io);
}

TEST(SignalWindows, ASignalThenIsTakenOnceTheOutputCanBeDiscarded) {
  struct Case {
    const char* what;
    void (*act)(const std::string& out, const std::string& tree);
  };
  const Case cases[] = {
      {"after the cleanup took the output",
       [](const std::string& out, const std::string&) { cleanup_with_signal_at_the_taking(out); }},
      {"between the output's create and its arming", run_with_signal_at_the_create},
  };
  for (const Case& c : cases) {
    platform_testing::TemporaryFolder folder("signal_windows_");
    fs::create_directories(folder.path() / "tree");
    std::ofstream(folder.path() / "tree" / "a.txt") << "a";
    const std::string out = (folder.path() / "out.csv").string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::prepare_process();
      c.act(out, (folder.path() / "tree").string());
      ::_exit(0); // the signal did not end the run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << c.what << ": status " << status << " (exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
    EXPECT_FALSE(fs::exists(out)) << c.what << ": the output is discarded";
  }
}

} // namespace
