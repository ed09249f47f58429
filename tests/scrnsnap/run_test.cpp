// The run over a memory screen and memory streams: when the screen is read,
// and how a screen that cannot be read and lost output end the run.
#include "scrnsnap.h"

#include "platform_testing/memory_screen.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform_testing::MemoryScreen;
using platform_testing::MemorySink;

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result run(const platform::Arguments& arguments, MemoryScreen& screen, std::size_t out_room = MemorySink::kUnlimited,
           std::size_t out_buffer = platform::stream_buffer_size(), bool out_fails_at_close = false) {
  MemorySink out_sink(out_room, out_fails_at_close);
  MemorySink err_sink;
  platform::TextWriter out(out_sink, platform::TextWriter::Buffering::kBuffered, out_buffer);
  platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out, err, platform::host_file_system()};
  int code = scrnsnap::run(arguments, io, screen);
  out.flush();
  return Result{code, out_sink.data(), err_sink.data()};
}

TEST(ScrnsnapRun, ReadsTheScreenOncePerRun) {
  MemoryScreen screen(25, 80);
  screen.put(6, 8, "Pie");
  platform::Arguments arguments(500, "0");
  Result result = run(arguments, screen);
  EXPECT_EQ(screen.reads(), 1);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out.size(), 500 * std::string("\r\nMain type of graph\r\n    Pie").size() + 500 * 36);

  MemoryScreen for_usage(25, 80);
  EXPECT_EQ(run({}, for_usage).code, 0);
  EXPECT_EQ(for_usage.reads(), 1) << "the screen layer starts before the arguments are looked at";
}

TEST(ScrnsnapRun, UnreadableScreenNamesItself) {
  MemoryScreen screen(25, 80);
  screen.fail("/dev/vcsa3", "Permission denied");
  Result result = run({"0"}, screen);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "ERROR! Cannot read the screen /dev/vcsa3: Permission denied\r\n");
}

// A sink that fills up in the middle of the run, with a small buffer so the
// loss shows before the end: the run stops writing and reports it.
TEST(ScrnsnapRun, LostOutputIsAnError) {
  MemoryScreen screen(25, 80);
  Result result = run(platform::Arguments(100, "22"), screen, 1000, 256);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.err, "ERROR! Cannot write output!\r\n");
  EXPECT_LE(result.out.size(), 1000u);
}

// Every block was written, but the close says they did not all stay; so too
// when no option asked for a block.
TEST(ScrnsnapRun, AFailedCloseOfTheOutputIsAnError) {
  MemoryScreen screen(25, 80);
  for (const char* option : {"22", "99"}) {
    Result result = run({option}, screen, MemorySink::kUnlimited, platform::stream_buffer_size(), true);
    EXPECT_EQ(result.code, 1) << option;
    EXPECT_EQ(result.err, "ERROR! Cannot write output!\r\n") << option;
    EXPECT_EQ(result.out, run({option}, screen).out) << option;
  }
}

} // namespace
