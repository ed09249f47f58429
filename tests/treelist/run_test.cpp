// The run against a file system in memory that logs every call, so that the
// order of side effects and the failures a real disk rarely shows can be checked.
#include "treelist.h"

#include "platform_testing/memory_file_system.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform_testing::MemoryFileSystem;
using Log = std::vector<std::string>;

// Standard error, written into the file system's log among its calls.
class LoggedErrors final : public platform::ByteSink {
public:
  explicit LoggedErrors(MemoryFileSystem& fs) : fs_(fs) {}
  // Each write becomes one log entry, and run() gives this sink to an unbuffered writer, so a
  // message stands in the log at the point where it was sent. Returning true means that reporting
  // an error never fails.
  bool write(const char* data, std::size_t size) override {
    fs_.note("err: " + std::string(data, size));
    return true;
  }

private:
  MemoryFileSystem& fs_;
};

// The fixed date is what the expected records show as 06/18/92; tests tell files apart by name and
// size.
platform_testing::FileInfo file(std::uint64_t size) {
  platform_testing::FileInfo info;
  info.date = platform::make_dos_date(1992, 6, 18);
  info.size = size;
  return info;
}

// The tree every run starts from: the start directory /work, which holds an
// earlier listing and the directory out/, and a directory /data elsewhere.
void add_tree(MemoryFileSystem& fs) {
  fs.add_file("/work/a.txt", file(1));
  // The text lets a test tell a listing that was left alone from one that was emptied or deleted.
  platform_testing::FileInfo earlier;
  earlier.data = "an earlier listing";
  fs.add_file("/work/list.csv", earlier);
  fs.add_file("/work/b", file(2));
  fs.add_directory("/work/out");
  fs.add_file("/data/a.txt", file(1));
  fs.set_current_directory("/work");
}

struct Outcome {
  int code;
  Log log; // the calls of the run, after those of the setup
  std::string out;
};

// An output file that the setup holds open, as another run would.
using Held = std::unique_ptr<platform::OutputFile>;

// `setup` runs after the tree is built, so it can change or restrict what add_tree made, and
// before the run, so its limits apply from the first call. `held` lives until this function
// returns, which keeps another run's output file open throughout. The log is copied into the
// result before `held` is destroyed, so nothing that its release may log gets into the outcome.
template <typename Setup> Outcome run(MemoryFileSystem& fs, const platform::Arguments& arguments, Setup setup) {
  add_tree(fs);
  Held held;
  setup(fs, held);
  // A setup may call the file system itself, as the one that holds list.csv does with open_write.
  // The log is cut here so that such calls are not taken for the run's.
  std::size_t setup_calls = fs.call_log().size();
  platform_testing::MemorySink out_sink;
  LoggedErrors err_sink(fs);
  int code = 0;
  {
    platform::TextWriter out(out_sink);
    platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
    platform::Io io{out, err, fs};
    code = treelist::run(arguments, io);
  }
  const Log& log = fs.call_log();
  return Outcome{code, Log(log.begin() + static_cast<std::ptrdiff_t>(setup_calls), log.end()), out_sink.data()};
}

void no_setup(MemoryFileSystem&, Held&) {}

// The whole log is compared, so an extra, missing or swapped call fails a case just as a wrong
// message does.
TEST(TreelistRun, SideEffectsComeInTheirOrderOnEveryWayOut) {
  // The files directly in /work, without list.csv, which is the output itself, and without the
  // directory out.
  const std::string records = ",\"\",\"A\",\"txt\",06/18/92,1\r\n,\"\",\"B\",\"\",06/18/92,2\r\n";
  struct Case {
    const char* what;
    platform::Arguments arguments;
    void (*setup)(MemoryFileSystem&, Held&);
    int code;
    Log log;
    const char* output;              // the output file, by its absolute path
    // No value means that the file is gone, which differs from an empty text for a file left
    // empty.
    std::optional<std::string> left; // what it holds after the run
  };
  // The path limit is 8, one less than the 9 characters of "/work/out", while "/work" and "/data"
  // with 5 still fit, so only the output directory fails to resolve. The descriptor limit of 1 is
  // used up by the open output, which leaves none for the search path. Where the run stops before
  // open_write, the earlier listing must still be there.
  const Case cases[] = {
      {"an unknown search path: message, then discard and close, and the earlier listing is gone",
       {"1", "list.csv", "/nowhere"},
       no_setup,
       1,
       {"current_directory", "open_write list.csv", "resolve_directory /nowhere",
        "err: *ERROR* Search path unknown\r\n", "discard list.csv", "close list.csv"},
       "/work/list.csv",
       std::nullopt},
      {"an output directory whose absolute form is too long to read back: discard and close, then message",
       {"1", "out/x", "/data"},
       [](MemoryFileSystem& fs, Held&) { fs.set_path_limit(std::string("/work/out").size() - 1); },
       1,
       {"current_directory", "open_write out/x", "resolve_directory /data", "resolve_directory out/", "discard out/x",
        "close out/x", "err: *ERROR* Output file path unknown\r\n"},
       "/work/out/x",
       std::nullopt},
      {"no descriptor left to resolve the search path: discard and close, then message",
       {"1", "list.csv", "/data"},
       [](MemoryFileSystem& fs, Held&) { fs.limit_descriptors(1); },
       1,
       {"current_directory", "open_write list.csv", "resolve_directory /data", "discard list.csv", "close list.csv",
        "err: *ERROR* Directory tree too deep\r\n"},
       "/work/list.csv",
       std::nullopt},
      {"a start directory that cannot be read: nothing is created or emptied",
       {"1", "list.csv"},
       [](MemoryFileSystem& fs, Held&) { fs.set_current_directory(std::nullopt); },
       1,
       {"current_directory", "err: *ERROR* Current directory unknown\r\n"},
       "/work/list.csv",
       "an earlier listing"},
      {"an output file that another run holds: left as that run wrote it",
       {"1", "list.csv", "/data"},
       [](MemoryFileSystem& fs, Held& held) {
         // Moving the file into `held` keeps it open after the setup returns. The absolute path
         // names the same file as the run's list.csv, because /work is the current directory.
         held = std::move(fs.open_write("/work/list.csv").file);
         held->write("another run's", 13);
       },
       1,
       {"current_directory", "open_write list.csv", "err: *ERROR* Output file in use <list.csv>\r\n"},
       "/work/list.csv",
       "another run's"},
      {"a search root that cannot be listed: discard and close, then message",
       {"0", "out/list.csv", "/locked"},
       [](MemoryFileSystem& fs, Held&) {
         // The directory exists and can be resolved; only listing it fails. That is why the
         // expected log has both resolve_directory calls before the discard.
         platform_testing::DirectoryInfo locked;
         locked.readable = false;
         fs.add_directory("/locked", locked);
       },
       1,
       {"current_directory", "open_write out/list.csv", "resolve_directory /locked", "resolve_directory out/",
        "discard out/list.csv", "close out/list.csv", "err: *ERROR* Search path unreadable\r\n"},
       "/work/out/list.csv",
       std::nullopt},
      {"a failing close loses the listing: discard, then message",
       {"0", "out/list.csv", "/data"},
       [](MemoryFileSystem& fs, Held&) { fs.fail_close(); },
       1,
       {"current_directory", "open_write out/list.csv", "resolve_directory /data", "resolve_directory out/",
        "write out/list.csv", "close out/list.csv", "discard out/list.csv",
        "err: *ERROR* Could not write output file <out/list.csv>\r\n"},
       "/work/out/list.csv",
       std::nullopt},
      {"a completed listing: the start directory stands for a missing search path and output directory, "
       "and the emptied output file keeps its place but has no record",
       {"0", "list.csv"},
       no_setup,
       0,
       {"current_directory", "open_write list.csv", "resolve_directory .", "resolve_directory .", "write list.csv",
        "close list.csv"},
       "/work/list.csv",
       records},
  };
  for (const Case& c : cases) {
    // A new file system for each case, so that limits, files and log entries do not carry over.
    MemoryFileSystem fs;
    Outcome outcome = run(fs, c.arguments, c.setup);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.log, c.log) << c.what;
    EXPECT_EQ(fs.contents(c.output), c.left) << c.what;
    // Standard output stays empty on success as well as on failure.
    EXPECT_EQ(outcome.out, "") << c.what;
  }
}

TEST(TreelistRun, AFailedWriteStopsTheWalkAtOnce) {
  MemoryFileSystem fs;
  Outcome outcome = run(fs, {"0", "list.csv", "/data"}, [](MemoryFileSystem& tree, Held&) {
    // Enough records to fill the buffer more than twice over.
    for (int i = 0; i < 6000; ++i) {
      // The records take 30 to 36 bytes each, so 6000 of them come to more than 180,000. A walk
      // that went on after the failure would flush again and log a second write.
      tree.add_file("/data/file" + std::to_string(i) + ".txt", file(static_cast<std::uint64_t>(i)));
    }
    // No byte of output is accepted, so the very first write fails.
    tree.limit_output(0);
  });
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(std::count(outcome.log.begin(), outcome.log.end(), "write list.csv"), 1)
      << "nothing more is written after the first failure";
  // With fewer entries, end() - 3 would point before the beginning of the log, so the test has to
  // stop here.
  ASSERT_GE(outcome.log.size(), 3u);
  Log tail(outcome.log.end() - 3, outcome.log.end());
  // The output is still open when a write fails, so it is discarded and then closed; after a
  // failing close, the case above expects the discard to come second.
  EXPECT_EQ(tail,
            (Log{"discard list.csv", "close list.csv", "err: *ERROR* Could not write output file <list.csv>\r\n"}));
  // The earlier listing is not brought back: opening the output gave it up, and the discard
  // removes the file.
  EXPECT_EQ(fs.contents("/work/list.csv"), std::nullopt);
}

} // namespace
