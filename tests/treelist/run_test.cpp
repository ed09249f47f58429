// The run against a fake file system that logs every call, so that the order
// of side effects and the failures a real disk rarely shows can be checked.
#include "treelist.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class LoggingSink final : public platform::ByteSink {
public:
  LoggingSink(Log& log, std::string prefix, bool fail_write = false, bool fail_close = false)
      : log_(log), prefix_(std::move(prefix)), fail_write_(fail_write), fail_close_(fail_close) {}
  bool write(const char* data, std::size_t size) override {
    log_.push_back(prefix_ + std::string(data, size));
    return !fail_write_;
  }
  bool close() override {
    log_.push_back("close");
    return !fail_close_;
  }

private:
  Log& log_;
  std::string prefix_;
  bool fail_write_;
  bool fail_close_;
};

class FakeOutput final : public platform::OutputFile {
public:
  FakeOutput(Log& log, bool fail_write, bool fail_close) : sink_(log, "write: ", fail_write, fail_close) {}
  bool write(const char* data, std::size_t size) override { return sink_.write(data, size); }
  bool close() override { return sink_.close(); }
  platform::FileId id() const override { return platform::FileId{1, 99}; }

private:
  LoggingSink sink_;
};

// Plain files only; the walk never descends here.
class FakeDirectory final : public platform::Directory {
public:
  explicit FakeDirectory(std::vector<platform::FindEntry> entries) : entries_(std::move(entries)) {}
  void rewind() override { next_ = 0; }
  platform::SearchStep next(std::uint8_t mask, platform::EntryDetail, platform::FindEntry& entry) override {
    while (next_ < entries_.size()) {
      const platform::FindEntry& candidate = entries_[next_++];
      if (platform::attributes_match(candidate.attributes, mask)) {
        entry = candidate;
        return platform::SearchStep::kFound;
      }
    }
    return platform::SearchStep::kEnd;
  }
  platform::DirectoryOpening open_subdirectory(const std::string&) override {
    return {nullptr, platform::OpenFailure::kUnavailable};
  }

private:
  std::vector<platform::FindEntry> entries_;
  std::size_t next_ = 0;
};

class FakeFileSystem final : public platform::FileSystem {
public:
  explicit FakeFileSystem(Log& log) : log_(log) {}

  std::optional<std::string> start = "/work";
  std::map<std::string, std::string> directories = {{".", "/work"}, {"/data", "/data"}, {"out/", "/work/out"}};
  std::vector<platform::FindEntry> entries;
  bool fail_write = false;
  bool fail_close = false;

  std::unique_ptr<platform::InputFile> open_read(const std::string&) override { return nullptr; }
  platform::OutputOpening open_write(const std::string& path) override {
    log_.push_back("open " + path);
    return {std::make_unique<FakeOutput>(log_, fail_write, fail_close), platform::OpenFailure::kNone};
  }
  std::optional<std::string> current_directory() override { return start; }
  platform::DirectoryResolution resolve_directory(const std::string& path) override {
    log_.push_back("resolve " + path);
    auto found = directories.find(path);
    if (found == directories.end()) {
      return {std::nullopt, platform::OpenFailure::kUnavailable};
    }
    return {found->second, platform::OpenFailure::kNone};
  }
  bool delete_file(const std::string& path, const platform::FileId& id) override {
    log_.push_back("delete " + path + (id == platform::FileId{1, 99} ? "" : " (another file)"));
    return true;
  }
  platform::DirectoryOpening open_directory(const std::string& path) override {
    log_.push_back("list " + path);
    if (path != "/data/" && path != "/work/") {
      return {nullptr, platform::OpenFailure::kUnavailable};
    }
    return {std::make_unique<FakeDirectory>(entries), platform::OpenFailure::kNone};
  }

private:
  Log& log_;
};

platform::FindEntry file(std::string name, std::uint64_t size, platform::FileId id = {1, 7}) {
  platform::FindEntry entry;
  entry.name = std::move(name);
  entry.size = size;
  entry.date = platform::make_dos_date(1992, 6, 18);
  entry.id = id;
  return entry;
}

struct Outcome {
  int code;
  Log log;
};

template <typename Setup> Outcome run(const platform::Arguments& arguments, Setup setup) {
  Outcome outcome{0, {}};
  FakeFileSystem fs(outcome.log);
  setup(fs);
  LoggingSink out_sink(outcome.log, "stdout: ");
  LoggingSink err_sink(outcome.log, "err: ");
  platform::TextWriter out(out_sink);
  platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out, err, fs};
  outcome.code = treelist::run(arguments, io);
  out.flush();
  return outcome;
}

void no_setup(FakeFileSystem&) {}

TEST(TreelistRun, SideEffectsComeInTheirOrderOnEveryWayOut) {
  struct Case {
    const char* what;
    platform::Arguments arguments;
    void (*setup)(FakeFileSystem&);
    int code;
    Log log;
  };
  const Case cases[] = {
      {"an unknown search path: message, then delete and close",
       {"1", "out.csv", "/nowhere"},
       no_setup,
       1,
       {"open out.csv", "resolve /nowhere", "err: *ERROR* Search path unknown\r\n", "delete out.csv", "close"}},
      {"an unknown output directory: delete and close, then message",
       {"1", "gone/out.csv", "/data"},
       no_setup,
       1,
       {"open gone/out.csv", "resolve /data", "resolve gone/", "delete gone/out.csv", "close",
        "err: *ERROR* Output file path unknown\r\n"}},
      {"a start directory that cannot be read: nothing is created",
       {"1", "out.csv"},
       [](FakeFileSystem& fs) { fs.start.reset(); },
       1,
       {"err: *ERROR* Current directory unknown\r\n"}},
      {"a search root that cannot be listed: delete and close, then message",
       {"0", "out/list.csv", "."},
       [](FakeFileSystem& fs) { fs.directories["."] = "/unlistable"; },
       1,
       {"open out/list.csv", "resolve .", "resolve out/", "list /unlistable/", "delete out/list.csv", "close",
        "err: *ERROR* Search path unreadable\r\n"}},
      {"a failing close loses the listing: delete, then message",
       {"0", "out/list.csv", "/data"},
       [](FakeFileSystem& fs) {
         fs.entries = {file("a.txt", 1)};
         fs.fail_close = true;
       },
       1,
       {"open out/list.csv", "resolve /data", "resolve out/", "list /data/",
        "write: ,\"\",\"A\",\"txt\",06/18/92,1\r\n", "close", "delete out/list.csv",
        "err: *ERROR* Could not write output file <out/list.csv>\r\n"}},
      {"a completed listing: the start directory stands for a missing search path and output directory",
       {"0", "list.csv"},
       [](FakeFileSystem& fs) {
         fs.entries = {file("a.txt", 1), file("LIST.CSV", 5, {1, 99}), file("b", 2)};
       },
       0,
       {"open list.csv", "resolve .", "resolve .", "list /work/",
        "write: ,\"\",\"A\",\"txt\",06/18/92,1\r\n,\"\",\"B\",\"\",06/18/92,2\r\n", "close"}},
  };
  for (const Case& c : cases) {
    Outcome outcome = run(c.arguments, c.setup);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.log, c.log) << c.what;
  }
}

TEST(TreelistRun, AFailedWriteStopsTheWalkAtOnce) {
  Outcome outcome = run({"0", "list.csv", "/data"}, [](FakeFileSystem& fs) {
    // Enough records to fill the buffer more than twice over.
    for (int i = 0; i < 6000; ++i) {
      fs.entries.push_back(file("file" + std::to_string(i) + ".txt", static_cast<std::uint64_t>(i)));
    }
    fs.fail_write = true;
  });
  EXPECT_EQ(outcome.code, 1);
  ASSERT_GE(outcome.log.size(), 4u);
  std::size_t writes = 0;
  for (const std::string& line : outcome.log) {
    writes += line.rfind("write: ", 0) == 0;
  }
  EXPECT_EQ(writes, 1u) << "nothing more is written after the first failure";
  Log tail(outcome.log.end() - 3, outcome.log.end());
  EXPECT_EQ(tail, (Log{"delete list.csv", "close", "err: *ERROR* Could not write output file <list.csv>\r\n"}));
}

} // namespace
