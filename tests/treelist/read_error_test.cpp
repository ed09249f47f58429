// The run over a real tree seen through a file system that fails one call:
// a directory whose reading breaks off, or a subdirectory that will not
// open, for each reason the file system can give.
#include "treelist.h"

#include "platform_testing/bytes.h"
#include "platform_testing/faulty_file_system.h"
#include "platform_testing/memory_stream.h"
#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using platform::OpenFailure;
using platform_testing::FaultyFileSystem;

// A directory below the root as the wrapped file system writes it: each name
// followed by its separator.
std::string below_root(std::initializer_list<const char*> names) {
  // The separator comes from the host's path style, so the expected texts hold on hosts with
  // different separators. With '/' the names sub and deep give "sub/deep/"; no names give an empty
  // text.
  const char separator = platform::host_file_system().style().separator;
  std::string text;
  for (const char* name : names) {
    text += name;
    text += separator;
  }
  return text;
}
// The same path in the angle brackets that messages put around it: "<sub/>" for sub where the
// separator is '/'. The root itself is "<>", since nothing lies below it to name.
std::string shown(std::initializer_list<const char*> names) {
  std::string text(1, '<');
  text += below_root(names);
  text += '>';
  return text;
}

struct Outcome {
  int code = -1;
  std::string err;
  bool listing_left = false;
};

class ReadErrors : public ::testing::Test {
protected:
  // Parents are created first because an ofstream makes no directories. Each stream is a temporary
  // that closes at the end of its statement, so the byte is on disk before a run starts.
  void SetUp() override {
    base_ = folder_.path();
    for (const char* file : {"root/a.txt", "root/b.txt", "root/sub/c.txt", "root/sub/deep/d.txt"}) {
      fs::create_directories((base_ / file).parent_path());
      std::ofstream(base_ / file) << "x";
    }
  }

  // The caller sets the fault on `faulty` beforehand and can read its call log afterwards. The
  // listing goes beside root, not into it, so it is never part of the tree being walked.
  Outcome run(FaultyFileSystem& faulty, const char* mode) {
    platform_testing::MemorySink out_sink;
    platform_testing::MemorySink err_sink;
    Outcome outcome;
    {
      platform::TextWriter out(out_sink);
      platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
      platform::Io io{out, err, faulty};
      outcome.code = treelist::run({mode, (base_ / "out.csv").string(), (base_ / "root").string()}, io);
    }
    outcome.err = err_sink.data();
    outcome.listing_left = fs::exists(base_ / "out.csv");
    return outcome;
  }

  // How many calls of `operation` a run without a fault makes.
  std::size_t clean_calls(const char* mode, const std::string& operation) {
    FaultyFileSystem faulty(platform::host_file_system());
    Outcome clean = run(faulty, mode);
    EXPECT_EQ(clean.code, 0) << clean.err;
    std::size_t calls = 0;
    for (const std::string& call : faulty.call_log()) {
      // Counts a call logged bare or with arguments after a space. The space keeps an operation
      // from matching a longer one that merely begins with its name.
      calls += call == operation || call.rfind(operation + " ", 0) == 0 ? 1 : 0;
    }
    // Without this, a later run's listing_left could report the file of this one.
    fs::remove(base_ / "out.csv");
    return calls;
  }

  platform_testing::TemporaryFolder folder_{"treelist_read_errors_"};
  fs::path base_;
};

// The clean run tells how many reads there are, then one run is made for each with that read
// failing. Mode "0" reads only the root, mode "1" the subdirectories too.
TEST_F(ReadErrors, AReadThatBreaksOffAnywhereNamesItsDirectoryAndDeletesTheListing) {
  struct Case {
    const char* mode;
    std::set<std::string> directories; // named by the runs with a fault at each read in turn
  };
  const Case cases[] = {
      {"0", {"<>"}},
      {"1", {"<>", shown({"sub"}), shown({"sub", "deep"})}},
  };
  for (const Case& c : cases) {
    std::size_t reads = clean_calls(c.mode, "next");
    ASSERT_GT(reads, 0U);
    std::set<std::string> named;
    for (std::size_t n = 1; n <= reads; ++n) {
      FaultyFileSystem faulty(platform::host_file_system());
      faulty.fail_operation("next", n);
      Outcome outcome = run(faulty, c.mode);
      std::string what = std::string("mode ") + c.mode + ", read " + std::to_string(n) + " fails";
      EXPECT_EQ(outcome.code, 1) << what;
      EXPECT_FALSE(outcome.listing_left) << what;
      const std::string prefix = "*ERROR* Could not read directory ";
      // These two checks must stop the test, as the cut below relies on them. The prefix has 33
      // characters, so a message of 41 that names "<sub/>" gives substr(33, 6).
      ASSERT_EQ(outcome.err.rfind(prefix, 0), 0U) << what << ": " << outcome.err;
      ASSERT_EQ(outcome.err.substr(outcome.err.size() - 2), "\r\n") << what;
      named.insert(outcome.err.substr(prefix.size(), outcome.err.size() - prefix.size() - 2));
    }
    EXPECT_EQ(named, c.directories) << "mode " << c.mode;
  }
}

TEST_F(ReadErrors, ASubdirectoryThatWillNotOpenFailsTheRunOnlyForAnInputOutputError) {
  struct Case {
    OpenFailure failure;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {OpenFailure::kUnavailable, 0, ""},
      {OpenFailure::kBroken, 1, "*ERROR* Could not read directory " + shown({"sub"}) + "\r\n"},
      {OpenFailure::kExhausted, 1, "*ERROR* Directory tree too deep\r\n"},
  };
  for (const Case& c : cases) {
    FaultyFileSystem faulty(platform::host_file_system());
    faulty.open_failure(c.failure);
    // The first subdirectory opened is sub. When it is skipped, deep is never reached either, so
    // only a.txt and b.txt can be listed.
    faulty.fail_operation("open_subdirectory", 1);
    Outcome outcome = run(faulty, "1");
    std::string what = "failure " + std::to_string(static_cast<int>(c.failure));
    EXPECT_EQ(outcome.code, c.code) << what;
    EXPECT_EQ(outcome.err, c.err) << what;
    EXPECT_EQ(outcome.listing_left, c.code == 0) << what;
    if (c.code == 0) {
      std::string text = platform_testing::read_file((base_ / "out.csv").string());
      // One search covers both c.txt and d.txt, because the path of deep also contains that of
      // sub.
      EXPECT_EQ(text.find(below_root({"sub"})), std::string::npos)
          << "a subdirectory that cannot be read holds nothing to list";
      EXPECT_NE(text.find("\"A\""), std::string::npos) << text;
      fs::remove(base_ / "out.csv");
    }
  }
}

} // namespace
