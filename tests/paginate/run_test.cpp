/*
 * Calls paginate::run inside the test process and compares its exit code, output and error text
 * with what is expected. The helper run joins a memory file system and two memory sinks in a
 * platform::Io, makes the call and returns what reached the sinks. The fixture supplies small
 * input files, and tests add others with chosen bytes or read failures. The last test reads a real
 * file through a wrapper that fails a chosen call.
 */
#include "header.h"
#include "paginate.h"
#include "platform_testing/bytes.h"
#include "platform_testing/faulty_file_system.h"
#include "platform_testing/memory_file_system.h"
#include "platform_testing/memory_stream.h"
#include "test_support/temporary_folder.h"
#include "usage_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

using platform_testing::crlf;

using platform_testing::MemoryFileSystem;
using platform_testing::MemorySink;

const platform::DosDate kDate = platform::make_dos_date(1992, 6, 18);

// A file of the test's tree, in the root, which is the current directory.
void add(MemoryFileSystem& fs, const std::string& name, std::string data,
         std::size_t fail_read_after = static_cast<std::size_t>(-1)) {
  // The default limit is the largest size_t, so reads fail only where a test asks for it. Loops
  // add t.sc and bad.sc repeatedly and count on the newest entry replacing the older.
  platform_testing::FileInfo info;
  info.data = std::move(data);
  info.date = kDate;
  info.fail_read_after = fail_read_after;
  fs.add_file("/" + name, std::move(info));
}

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result run(const platform::Arguments& arguments, MemoryFileSystem& fs, std::size_t out_accepts = MemorySink::kUnlimited,
           bool out_fails_at_close = false) {
  MemorySink out_sink(out_accepts, out_fails_at_close);
  MemorySink err_sink;
  platform::TextWriter out(out_sink);
  platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out, err, fs};
  // The code is set before the flush below, so a failed write or close shows in it only if
  // paginate::run itself notices. The flush brings buffered output to the sink before it is read;
  // err is unbuffered.
  int code = paginate::run(arguments, io);
  out.flush();
  return Result{code, out_sink.data(), err_sink.data()};
}

std::string page_header(int code, const std::string& name, const std::string& description = "") {
  // The expected text comes from PageHeader itself, so comparisons show that a run passes on the
  // right code, name, description and date, not that the layout is right.
  paginate::PageHeader header(code, name, description, kDate, platform::kPosixPathStyle);
  return crlf(header.line(1) + header.description_line() + "\n");
}

class Run : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture for each test, so files and settings left in fs_ by one test
  // do not reach the next.
  void SetUp() override {
    add(fs_, "plain.sc", "Begin\n");
    add(fs_, "empty.sc", "");
    add(fs_, "eof-first.sc", "\x1a\x01");
    add(fs_, "cr-tab.sc", "\r\tx");
    add(fs_, "cr-letter.sc", "\r\nx");
  }
  MemoryFileSystem fs_;
};

TEST_F(Run, ChecksComeInTheirOrder) {
  struct Case {
    const char* id;
    platform::Arguments arguments;
    std::string err;
  };
  // 65537 is 65536 + 1: cut to 16 bits it would become 1, a valid code, and the run would succeed.
  const Case cases[] = {
      {"one argument", {"1"}, "ERROR! Invalid number of arguments!\n"},
      {"four arguments", {"1", "plain.sc", "d", "e"}, "ERROR! Invalid number of arguments!\n"},
      {"code 0", {"0", "plain.sc"}, "ERROR! Invalid Object code!\n"},
      {"code 20", {"20", "plain.sc"}, "ERROR! Invalid Object code!\n"},
      {"code -3", {"-3", "plain.sc"}, "ERROR! Invalid Object code!\n"},
      {"no digits", {"Table", "plain.sc"}, "ERROR! Invalid Object code!\n"},
      {"65537 saturates rather than wrapping to 1", {"65537", "plain.sc"}, "ERROR! Invalid Object code!\n"},
      {"a bad code comes before a missing file", {"99", "missing.sc"}, "ERROR! Invalid Object code!\n"},
      {"a missing file", {"1", "missing.sc"}, "ERROR! Cannot open input file!\n"},
  };
  for (const auto& c : cases) {
    Result result = run(c.arguments, fs_);
    EXPECT_EQ(result.code, 1) << c.id;
    EXPECT_EQ(result.err, crlf(c.err)) << c.id;
    EXPECT_EQ(result.out, "") << c.id;
  }
}

TEST_F(Run, ObjectCodesAreReadAsLeadingNumbers) {
  struct Case {
    std::string argument;
    int code;
  };
  // Leading blanks and a plus sign are accepted, reading stops at the first non-digit, and a
  // leading zero does not mean octal.
  const Case cases[] = {{"12abc", 12}, {"+7", 7}, {" \t10", 10}, {"17", 17}, {"019", 19}};
  for (const auto& c : cases) {
    Result result = run({c.argument, "plain.sc"}, fs_);
    EXPECT_EQ(result.code, 0) << c.argument;
    EXPECT_EQ(result.err, "") << c.argument;
    // 82 bytes are the whole first line: 58 for title and name, a space, 11 for the date, 6 for
    // the page label, 4 for its number, and CR LF.
    EXPECT_EQ(result.out.substr(0, 82), page_header(c.code, "plain.sc").substr(0, 82)) << c.argument;
  }
}

TEST_F(Run, EncryptedScriptTest) {
  struct Case {
    const char* id;
    std::string first_bytes;
    bool refused;
  };
  // 0x20 and 0x7F pass, 0x09 and 0x80 do not, and a line feed passes although it is below 0x20.
  // The zero byte needs the count constructor, since a string made from a literal would end at it
  // and be empty.
  const Case cases[] = {
      {"a letter", "B", false}, {"an empty first line", "\n", false}, {"a space", " ", false}, {"0x7F", "\x7f", false},
      {"a tab", "\t", true},    {"0x00", std::string(1, '\0'), true}, {"0x09", "\x09", true},  {"0x80", "\x80", true},
      {"0xFF", "\xff", true},
  };
  for (const auto& c : cases) {
    add(fs_, "t.sc", c.first_bytes + "rest\n");
    for (const char* code : {"4", "14"}) {
      Result result = run({code, "t.sc"}, fs_);
      EXPECT_EQ(result.code, c.refused ? 1 : 0) << c.id << " code " << code;
      EXPECT_EQ(result.err, c.refused ? "  File is encrypted!" : "") << c.id << " code " << code;
      EXPECT_EQ(result.out.empty(), c.refused) << c.id << " code " << code;
    }
    Result other = run({"9", "t.sc"}, fs_);
    EXPECT_EQ(other.code, 0) << c.id << ": other codes format any file";
  }
}

TEST_F(Run, ScriptTestPassesEmptyInputAndJudgesTheByteAfterACarriageReturn) {
  // An empty file still gives a header and a form feed. In eof-first.sc the 0x1A ends the input at
  // once, so the 0x01 after it is not judged. After the carriage return, cr-tab.sc has a tab,
  // which is refused, and cr-letter.sc a line feed, which passes.
  EXPECT_EQ(run({"4", "empty.sc"}, fs_).out, page_header(4, "empty.sc") + "\f");
  EXPECT_EQ(run({"4", "eof-first.sc"}, fs_).out, page_header(4, "eof-first.sc") + "\f");
  EXPECT_EQ(run({"14", "cr-tab.sc"}, fs_).err, "  File is encrypted!");
  Result letter = run({"4", "cr-letter.sc"}, fs_);
  EXPECT_EQ(letter.code, 0);
  EXPECT_EQ(letter.out, page_header(4, "cr-letter.sc") + "\r\nx\f");
  Result script = run({"4", "plain.sc"}, fs_);
  EXPECT_EQ(script.out, page_header(4, "plain.sc") + "Begin\r\n\f") << "the tested byte is read again";
}

TEST_F(Run, EmptyDescriptionIsNoDescription) {
  Result none = run({"1", "plain.sc"}, fs_);
  EXPECT_EQ(run({"1", "plain.sc", ""}, fs_).out, none.out);
  Result with = run({"1", "plain.sc", "Ledger"}, fs_);
  EXPECT_EQ(with.out, page_header(1, "plain.sc", "Ledger") + "Begin\r\n\f");
}

TEST_F(Run, UsageText) {
  Result result = run({}, fs_);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, usage_texts::kPaginate);
}

// A read error is not the end of the file: the run fails with one line.
TEST_F(Run, ReadErrorsFail) {
  std::string listing;
  for (int i = 0; i < 500; ++i) {
    listing += "some listing line\n";
  }
  // The listing is 500 lines of 18 bytes, 9000 in all, so each limit falls before its end. With 0
  // not even the first byte can be read, and that must not pass for an empty file.
  for (std::size_t fail_after : {0u, 1u, 100u, 5000u}) {
    add(fs_, "bad.sc", listing, fail_after);
    for (const char* code : {"1", "14"}) {
      Result result = run({code, "bad.sc"}, fs_);
      EXPECT_EQ(result.code, 1) << "fail after " << fail_after << " code " << code;
      EXPECT_EQ(result.err, "ERROR! Cannot read input file!\r\n") << "fail after " << fail_after;
    }
  }
}

TEST_F(Run, WriteErrorsFail) {
  std::string listing;
  for (int i = 0; i < 20000; ++i) {
    listing += "some listing line\n";
  }
  add(fs_, "big.sc", listing);
  // The text is 20000 lines of 18 bytes, 360000 in all, so even the largest limit is reached
  // before the listing is out.
  for (std::size_t accepts : {0u, 100u, 200000u}) {
    Result result = run({"11", "big.sc"}, fs_, accepts);
    EXPECT_EQ(result.code, 1) << accepts;
    EXPECT_EQ(result.err, "ERROR! Cannot write output!\r\n") << accepts;
  }
}

// Pages appended to the file they are read from would be read again, without
// end: standard output in the input file is refused before anything is read
// or written. Any other file, or none, is written to.
TEST_F(Run, StandardOutputInTheInputFileIsRefused) {
  struct Case {
    const char* what;
    std::optional<platform::FileId> standard_output;
    int code;
  };
  const Case cases[] = {
      {"the input file itself", fs_.id_of("/plain.sc"), 1},
      {"another file", fs_.id_of("/empty.sc"), 0},
      {"no file (a terminal, a pipe, a device)", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // This only tells the file system which file standard output is; the pages still go to the
    // memory sink in run. The setting holds until the next row replaces it.
    fs_.set_standard_output_file(c.standard_output);
    Result result = run({"4", "plain.sc"}, fs_);
    EXPECT_EQ(result.code, c.code) << c.what;
    EXPECT_EQ(result.err, c.code == 0 ? "" : "ERROR! Output file is the input file!\r\n") << c.what;
    EXPECT_EQ(result.out.empty(), c.code != 0) << c.what;
    EXPECT_EQ(fs_.contents("/plain.sc"), "Begin\n") << c.what;
  }
}

// Every page was written, but the close says they did not all stay.
TEST_F(Run, AFailedCloseOfTheOutputFails) {
  for (const char* name : {"plain.sc", "empty.sc"}) {
    // The sink takes all the bytes and fails only at the close, so the output must equal that of a
    // good run.
    Result result = run({"1", name}, fs_, MemorySink::kUnlimited, true);
    EXPECT_EQ(result.code, 1) << name;
    EXPECT_EQ(result.err, "ERROR! Cannot write output!\r\n") << name;
    EXPECT_EQ(result.out, run({"1", name}, fs_).out) << name;
  }
}

// A real file whose second block cannot be read, through the host's file
// system: the pages of the first block are out, and still the run fails.
TEST(RunOnHostFiles, AReadErrorAfterTheFirstBlockFails) {
  platform_testing::TemporaryFolder folder("paginate_read_error_");
  const std::string path = (folder / "big.sc").string();
  {
    // The stream closes at the end of this block, so all 10000 lines of 40 bytes are written
    // before the run opens the file. It must be longer than one read for the failure to come in
    // mid-file.
    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
      file << "a line of a listing that is long enough\n";
    }
  }
  platform_testing::FaultyFileSystem fs(platform::host_file_system());
  MemorySink out_sink;
  MemorySink err_sink;
  int code = 0;
  {
    platform::TextWriter out(out_sink);
    platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
    platform::Io io{out, err, fs};
    // Calls: the open, the first read; the second read fails.
    fs.fail_call(3);
    code = paginate::run({"11", path}, io);
  }
  // Exactly three calls: the failed read is neither repeated nor followed by another.
  EXPECT_EQ(fs.call_log(), (std::vector<std::string>{std::string("open_read ") + path, "read", "read"}));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err_sink.data(), "ERROR! Cannot read input file!\r\n");
  EXPECT_NE(out_sink.data().find("Page:   2"), std::string::npos) << "pages of the first block were written";
}

} // namespace
