// A listing written into a file system that fills up while the tree is
// walked: a 64 KiB tmpfs, mounted in a mount namespace of a child process so
// that nothing outside the test sees it. Both the run in the process (whose
// current directory can then be looked at) and the built program must fail
// with their error line and leave no listing behind.
#include "treelist.h"

#include "platform/file_system.h"
#include "platform/program.h"
#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"

#include "platform_testing/bytes.h"
#include "test_support/program_test.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSkip = 77;

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

bool write_id_map(const char* file, const std::string& line) {
  int fd = open(file, O_WRONLY);
  if (fd < 0) {
    return false;
  }
  bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(fd);
  return ok;
}

// A mount namespace of our own: directly with the privilege for it, or in a
// user namespace of our own that grants it.
bool enter_private_mount_namespace() {
  if (unshare(CLONE_NEWNS) == 0) {
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return false;
  }
  write_id_map("/proc/self/setgroups", "deny");
  return write_id_map("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") &&
         write_id_map("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n") &&
         mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

std::string current_directory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) == nullptr ? std::string() : std::string(buffer);
}

// The built program from `directory`, its standard error kept in `err_path`.
int run_program(const std::string& binary, const fs::path& directory, const std::vector<std::string>& arguments,
                const fs::path& err_path) {
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || dup2(err, 2) < 0 || dup2(null, 1) < 0 || chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    char tz[] = "TZ=UTC";
    char* environment[] = {tz, nullptr};
    execve(binary.c_str(), argv.data(), environment);
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// In the child: mounts the small file system at `base`/small, then lists
// `base`/root into it twice, once in this process and once with the program.
[[noreturn]] void fill_up_in_child(const fs::path& base, const std::string& binary, int report_fd) {
  fs::path small = base / "small";
  if (!enter_private_mount_namespace() ||
      mount("none", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0777") != 0) {
    _exit(kSkip);
  }
  if (chdir(base.c_str()) != 0) {
    _exit(126);
  }
  std::string before = current_directory();

  platform_testing::MemorySink out_sink;
  platform_testing::MemorySink err_sink;
  int code = 0;
  {
    platform::TextWriter out(out_sink);
    platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
    platform::Io io{out, err, platform::host_file_system()};
    code = treelist::run({"1", "small/list.csv", "root"}, io);
  }
  // Each error line ends its own line of the report.
  std::string report = std::to_string(code) + "\n" + err_sink.data() + (current_directory() == before ? "1" : "0") +
                       "\n" + (fs::exists(small / "list.csv") ? "1" : "0") + "\n";

  fs::path err_path = base / "program.err";
  int program_code = run_program(binary, base / "root", {"1", (small / "out.csv").string()}, err_path);
  report += std::to_string(program_code) + "\n" + platform_testing::read_file(err_path.string()) +
            (fs::exists(small / "out.csv") ? "1" : "0") + "\n";
  write_all(report_fd, report);
  _exit(0);
}

class FullDisk : public platform_testing::ProgramTest {
protected:
  FullDisk() : ProgramTest("TREELIST", "treelist_full_") {}

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    base_ = folder();
    fs::create_directory(base_ / "small");
    // About 200 KiB of records in 20 directories, so the disk fills in the
    // middle of the walk and not on its first write.
    for (int d = 0; d < 20; ++d) {
      fs::path directory = base_ / "root" / ("directory_number_" + std::to_string(d));
      fs::create_directories(directory);
      for (int f = 0; f < 100; ++f) {
        std::ofstream(directory / ("a_file_with_a_rather_long_name_" + std::to_string(f) + ".txt"));
      }
    }
  }
  fs::path base_;
};

TEST_F(FullDisk, AListingThatFillsTheDiskIsAnErrorAndLeavesNothing) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipe_fds[0]);
    fill_up_in_child(base_, binary_, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child must not crash";
  if (WEXITSTATUS(status) == kSkip) {
    GTEST_SKIP() << "no private mount namespace with a tmpfs on this machine (needs CAP_SYS_ADMIN or user namespaces)";
  }
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Each error line is one line of the report, its CR kept.
  ASSERT_EQ(lines.size(), 7u) << text;
  EXPECT_EQ(lines[0], "1") << "exit code of the run";
  EXPECT_EQ(lines[1], "*ERROR* Could not write output file <small/list.csv>\r");
  EXPECT_EQ(lines[2], "1") << "the current directory is the one the run found";
  EXPECT_EQ(lines[3], "0") << "the listing is deleted";
  EXPECT_EQ(lines[4], "1") << "exit code of the program";
  EXPECT_EQ(lines[5], "*ERROR* Could not write output file <" + (base_ / "small" / "out.csv").string() + ">\r");
  EXPECT_EQ(lines[6], "0") << "the program's listing is deleted";
}

} // namespace
