/*
 * Checks the two directions of text conversion against streams in memory: reading drops CRs and
 * ends at the first end mark, writing turns LF into CR LF. Blocks and buffers of a few bytes make
 * the sequences fall across their borders, where a conversion is most likely to go wrong. The
 * reader's cases go through read_run and read_raw alike, and both must give the same text. For the
 * writer, a sink that takes a block only when it is waited for stands in for output written behind
 * the caller, and the expected bytes are built beside the writes.
 */
#include "platform/text_stream.h"
#include "platform_testing/memory_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

using platform::TextReader;
using platform::TextWriter;
using platform_testing::MemorySink;
using platform_testing::MemorySource;

// An empty run counts as the end. A reader that returned one for a block of nothing but CRs would
// therefore cut the text short here.
std::string read_all(TextReader& reader) {
  std::string text;
  for (std::string_view run = reader.read_run(); !run.empty(); run = reader.read_run()) {
    EXPECT_EQ(run.find('\r'), std::string_view::npos) << "a run ends before a CR";
    text += run;
  }
  return text;
}

// The data as a caller of read_raw takes them, applying the two rules itself.
std::string read_all_raw(TextReader& reader) {
  std::string text;
  for (std::string_view block = reader.read_raw(); !block.empty(); block = reader.read_raw()) {
    for (char c : block) {
      if (c == TextReader::kEndMark) {
        // The reader has handed the block out unexamined, so it has to be told that the data end
        // here; otherwise a later peek or read would go on to the bytes behind the mark.
        reader.end_at_mark();
        return text;
      }
      if (c != TextReader::kDropped) {
        text += c;
      }
    }
  }
  return text;
}

TEST(TextReader, DropsCarriageReturnsAndEndsAtTheFirstEofMark) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // "ab\x1a" is closed before "cd" because a hex escape takes every hex digit that follows, and c
  // and d are such digits. The last row gives its length, as a NUL would otherwise end the string.
  const Case cases[] = {
      {"", ""},
      {"a\r\nb\r\n", "a\nb\n"},
      {"\r\r\r", ""},
      {"ab\x1a"
       "cd",
       "ab"},
      {"\x1a", ""},
      {"x\r\x1a\r\ny", "x"},
      {std::string("\0\xff\x0c", 3), std::string("\0\xff\x0c", 3)},
  };
  for (const auto& c : cases) {
    // With chunks of 1 or 2 a CR and its LF can come from different reads; with 4096 the reader's
    // buffer of 3 sets the limit.
    for (std::size_t chunk : {1u, 2u, 4096u}) {
      MemorySource source(c.input, chunk);
      TextReader reader(source, 3);
      EXPECT_EQ(read_all(reader), c.expected) << "chunk " << chunk;
      EXPECT_EQ(reader.peek(), TextReader::kEnd) << "the end stays the end";
      EXPECT_TRUE(reader.read_run().empty());
      EXPECT_TRUE(reader.read_raw().empty());
      // Ending at a mark is a normal end, not a read error.
      EXPECT_FALSE(reader.failed());

      MemorySource raw_source(c.input, chunk);
      TextReader raw(raw_source, 3);
      EXPECT_EQ(read_all_raw(raw), c.expected) << "raw, chunk " << chunk;
      EXPECT_EQ(raw.peek(), TextReader::kEnd) << "raw, chunk " << chunk;
      EXPECT_TRUE(raw.read_raw().empty());
      EXPECT_FALSE(raw.failed());
    }
  }
}

TEST(TextReader, EofMarkEndsForGoodEvenWithDataInLaterBlocks) {
  // With a buffer of 2, "ab" fills the first block and the mark opens the second, while thousands
  // of bytes still wait in the source.
  MemorySource source("ab\x1a" + std::string(10000, 'z'), 2);
  TextReader reader(source, 2);
  EXPECT_EQ(read_all(reader), "ab");
  EXPECT_EQ(reader.peek(), TextReader::kEnd);
}

// A peek shows the next byte of the data, past CRs and across blocks, and
// takes nothing: the run read after it begins with that byte.
TEST(TextReader, PeekShowsTheNextByteAndLeavesIt) {
  struct Case {
    std::string input;
    // An int, so that the byte 0xFF comes out as 255 and not as a negative char.
    int peeked;
    std::string expected;
  };
  const Case cases[] = {
      {"xy", 'x', "xy"},
      {"\r\r\r\xffz", 0xFF, "\xffz"},
      {"\r\r\x1a"
       "ab",
       TextReader::kEnd, ""},
      {"", TextReader::kEnd, ""},
  };
  for (const auto& c : cases) {
    // With a buffer of 1 the peek has to refill past each of the three CRs before it finds a byte
    // to show.
    for (std::size_t buffer : {1u, 2u, 4096u}) {
      MemorySource source(c.input, 1);
      TextReader reader(source, buffer);
      EXPECT_EQ(reader.peek(), c.peeked) << "buffer " << buffer;
      // The same answer twice shows that the first peek took nothing.
      EXPECT_EQ(reader.peek(), c.peeked) << "buffer " << buffer;
      EXPECT_EQ(read_all(reader), c.expected) << "buffer " << buffer;

      MemorySource raw_source(c.input, 1);
      TextReader raw(raw_source, buffer);
      EXPECT_EQ(raw.peek(), c.peeked) << "raw, buffer " << buffer;
      EXPECT_EQ(read_all_raw(raw), c.expected) << "raw, buffer " << buffer;
    }
  }
}

TEST(TextReader, ReadErrorEndsTheDataAndIsReported) {
  MemorySource source(std::string(100, 'a'), 7, 30);
  TextReader reader(source, 16);
  // The 30 bytes that came before the error are still delivered; only failed() tells this end from
  // a normal one.
  EXPECT_EQ(read_all(reader), std::string(30, 'a'));
  EXPECT_TRUE(reader.failed());
}

TEST(TextWriter, TurnsEveryLineFeedIntoCarriageReturnLineFeed) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""}, {"\n", "\r\n"}, {"a\nb", "a\r\nb"}, {"\n\n", "\r\n\r\n"}, {"\r", "\r"}, {"\x0c\x1a", "\x0c\x1a"},
  };
  for (const auto& c : cases) {
    // A buffer of 2 holds one CR LF and nothing else. In one of 3, the second pair of "\n\n" does
    // not fit behind the first and has to wait for a flush.
    for (std::size_t size : {2u, 3u, 5u, 4096u}) {
      MemorySink sink;
      {
        TextWriter writer(sink, TextWriter::Buffering::kBuffered, size);
        writer.write(c.text);
        // The same text again, byte by byte, so the sink must hold the expected bytes twice.
        for (char ch : c.text) {
          writer.put(ch);
        }
        EXPECT_TRUE(writer.close());
      }
      EXPECT_EQ(sink.data(), c.expected + c.expected) << "buffer " << size;
    }
  }
}

// The conversion takes only what the room holds, and a LF only with its CR.
TEST(CopyLfConverted, TakesWhatTheRoomHolds) {
  struct Case {
    std::string_view text;
    std::size_t room;
    std::size_t taken;
    std::string_view written;
  };
  // In "a\nb" with room for 2, the "a" leaves one byte, too little for CR LF, so 1 is taken and
  // the byte stays unused. "\n\n" with room for 3 likewise takes one LF.
  const Case cases[] = {
      {"", 4, 0, ""},          {"ab", 0, 0, ""},         {"ab", 1, 1, "a"},      {"a\nb", 2, 1, "a"},
      {"a\nb", 3, 2, "a\r\n"}, {"a\nb", 4, 3, "a\r\nb"}, {"\n\n", 3, 1, "\r\n"}, {"\n\n", 4, 2, "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    std::array<char, 8> out{};
    char* to = out.data();
    EXPECT_EQ(platform::copy_lf_converted(c.text, to, c.room), c.taken) << c.text << " in " << c.room;
    // The call moves `to` past what it wrote, so the distance from the start is the number of
    // bytes written.
    EXPECT_EQ(std::string_view(out.data(), static_cast<std::size_t>(to - out.data())), c.written) << c.text;
  }
}

// Bytes placed in a room or unconverted go out as they stand, in order with
// the converted ones; a room larger than the buffer lies in the caller's
// spare and goes out in blocks of the buffer's size.
TEST(TextWriter, PlacedBytesGoOutAsTheyAre) {
  MemorySink sink;
  {
    TextWriter writer(sink, TextWriter::Buffering::kBuffered, 8);
    writer.put('a');
    writer.put_unconverted('\n');
    std::array<char, 24> spare{};
    platform::TextRoom room = writer.reserve(7, spare); // flushes the two bytes before it to make room
    // Seven bytes fit the buffer of 8, so the room lies there and the spare is not used.
    EXPECT_NE(room.start(), spare.data());
    room.put('b');
    room.end_line();
    room.copy("c", 1);
    writer.commit(room);
    writer.write("\n");
    room = writer.reserve(24, spare);
    EXPECT_EQ(room.start(), spare.data());
    for (int i = 0; i < 6; ++i) {
      room.copy_fixed<2>("de", 2);
      room.end_line();
    }
    writer.commit(room);
    writer.put('f');
    EXPECT_TRUE(writer.close());
  }
  EXPECT_EQ(sink.data(), "a\nb\r\nc\r\nde\r\nde\r\nde\r\nde\r\nde\r\nde\r\nf");
  // Six writes: "a\n" when room for 7 is asked for; the 6 bytes "b\r\nc\r\n" ahead of the large
  // room; its 24 bytes as three blocks of 8; and the "f" at the close.
  EXPECT_EQ(sink.writes(), 6u);
}

// The check is made in debug builds only; a release build has no such test.
#ifndef NDEBUG
TEST(TextWriterDeathTest, CommitBeyondTheReservedRoomIsCaught) {
  MemorySink sink;
  TextWriter writer(sink, TextWriter::Buffering::kBuffered, 64);
  // The buffer of 64 has space for the fifth byte, so only the comparison with the 4 reserved can
  // catch it. The statement runs in a child process, which leaves this writer untouched for the
  // checks below.
  EXPECT_DEATH(
      {
        platform::TextRoom room = writer.reserve(4, {});
        room.copy("abcde", 5);
        writer.commit(room);
      },
      "reserved room");
  // One byte is well within the 4, but the flush in between ends the reservation, so the room can
  // no longer be committed.
  EXPECT_DEATH(
      {
        platform::TextRoom room = writer.reserve(4, {});
        room.put('a');
        writer.flush();
        writer.commit(room);
      },
      "reserved room");
  platform::TextRoom room = writer.reserve(4, {});
  room.copy("abcd", 4);
  writer.commit(room); // the whole room is allowed
}
#endif

TEST(TextWriter, BufferedWriterCallsTheSinkOncePerBlock) {
  MemorySink sink;
  TextWriter writer(sink, TextWriter::Buffering::kBuffered, 1024);
  for (int i = 0; i < 1000; ++i) {
    writer.put('x');
  }
  // 1000 bytes stay below the 1024 of the buffer, so none has reached the sink yet.
  EXPECT_EQ(sink.writes(), 0u);
  writer.flush();
  EXPECT_EQ(sink.writes(), 1u);
}

TEST(TextWriter, UnbufferedWriterDeliversEachCallAtOnce) {
  MemorySink sink;
  TextWriter writer(sink, TextWriter::Buffering::kUnbuffered);
  writer.write("ERROR!\n");
  EXPECT_EQ(sink.data(), "ERROR!\r\n");
  // The CR is put in before the bytes go out, so the line arrives in one write and not in pieces
  // around the line end.
  EXPECT_EQ(sink.writes(), 1u);
}

TEST(TextWriter, FailedWriteOrCloseIsReported) {
  MemorySink full(10);
  TextWriter writer(full, TextWriter::Buffering::kBuffered, 8);
  // Twice what the sink can hold, so the failure comes however the writer cuts its blocks.
  writer.write(std::string(20, 'a'));
  EXPECT_FALSE(writer.flush());
  EXPECT_FALSE(writer.ok());

  MemorySink closed_sink;
  TextWriter after_close(closed_sink);
  after_close.write("kept");
  EXPECT_TRUE(after_close.close());
  after_close.write("lost");
  EXPECT_FALSE(after_close.flush()) << "bytes written after the close cannot arrive";
  EXPECT_EQ(closed_sink.data(), "kept");

  MemorySink refuses_close(MemorySink::kUnlimited, true);
  TextWriter closing(refuses_close);
  closing.write("abc");
  // All the bytes arrived, yet the close itself failed, and the writer has to pass that on.
  EXPECT_FALSE(closing.close());
  EXPECT_EQ(refuses_close.data(), "abc");
}

} // namespace

// A sink that writes behind its caller at the latest moment it may: a block
// is taken only when the writer waits for it, so a writer that touched a
// block it had handed over, or handed over two at once, garbles the data.
// Refuses the block numbered `fail_block` (from 1) and every byte after it.
class LateSink final : public platform::ByteSink {
public:
  // Blocks are counted from 1, so the default of 0 matches none and nothing is refused.
  explicit LateSink(std::size_t fail_block = 0) : fail_block_(fail_block) {}

  bool write(const char* data, std::size_t size) override {
    EXPECT_EQ(pending_, nullptr) << "a write beside a block still being written";
    data_.append(data, size);
    return true;
  }
  bool writes_behind() const override { return true; }
  // Keeps the pointer and copies nothing, so the bytes must stay unchanged until finish_write
  // reads them. It returns true even for the block that will be lost; the loss shows only in
  // finish_write.
  bool start_write(const char* data, std::size_t size) override {
    EXPECT_EQ(pending_, nullptr) << "a second block handed over before the first was waited for";
    ++blocks_;
    pending_ = data;
    pending_size_ = size;
    return true;
  }
  bool finish_write() override {
    // With nothing pending the standing result is repeated, so waiting again is harmless and an
    // earlier loss is still reported.
    if (pending_ == nullptr) {
      return ok_;
    }
    // Only one block is pending at a time, so blocks_ is the number of this one. ok_ is never set
    // back, which is how every later block is refused too.
    if (blocks_ == fail_block_) {
      ok_ = false;
    }
    if (ok_) {
      data_.append(pending_, pending_size_);
    }
    pending_ = nullptr;
    return ok_;
  }

  const std::string& data() const { return data_; }
  std::size_t blocks() const { return blocks_; }
  bool pending() const { return pending_ != nullptr; }

private:
  std::size_t fail_block_;
  std::string data_;
  const char* pending_ = nullptr;
  std::size_t pending_size_ = 0;
  std::size_t blocks_ = 0;
  bool ok_ = true;
};

// Every way bytes reach a writer's buffer, over many blocks of a small one:
// text with line ends, single bytes, rooms in the buffer and rooms larger
// than it.
std::string write_every_way(TextWriter& writer) {
  std::string expected;
  std::array<char, 64> spare{};
  for (int i = 0; i < 40; ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    writer.write(line);
    expected += line.substr(0, line.size() - 1) + "\r\n";
    writer.put(static_cast<char>('a' + i % 26));
    expected += static_cast<char>('a' + i % 26);
    // Every third round asks for 40 bytes, more than the buffer of 16 both tests use, so that room
    // lies in the spare; the 5 of the other rounds fit the buffer.
    std::size_t size = i % 3 == 0 ? 40 : 5;
    platform::TextRoom room = writer.reserve(size, spare);
    // Two bytes are left for the CR LF, so the room is filled to its last byte: 38 letters and 2,
    // or 3 and 2.
    std::string text(size - 2, static_cast<char>('A' + i % 26));
    room.copy(text.data(), text.size());
    room.end_line();
    writer.commit(room);
    expected += text + "\r\n";
  }
  return expected;
}

TEST(TextWriter, BlocksWrittenBehindArriveWholeAndInOrder) {
  LateSink sink;
  TextWriter writer(sink, TextWriter::Buffering::kBuffered, 16);
  std::string expected = write_every_way(writer);
  EXPECT_TRUE(writer.flush());
  EXPECT_FALSE(sink.pending()) << "flush waits for the block behind";
  // The rounds make 1080 bytes, at least 68 blocks of up to 16. The bound is far lower, leaving
  // open where the writer cuts.
  EXPECT_GT(sink.blocks(), 20u);
  EXPECT_EQ(sink.data(), expected);
}

TEST(TextWriter, ABlockLostBehindTheWriterIsReportedAndNothingFollowsIt) {
  for (std::size_t fail_block : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    LateSink sink(fail_block);
    TextWriter writer(sink, TextWriter::Buffering::kBuffered, 16);
    // The rounds go on after the loss, so reserve must still give a room that can be filled even
    // though its bytes will go nowhere.
    std::string expected = write_every_way(writer);
    EXPECT_FALSE(writer.flush()) << fail_block;
    EXPECT_FALSE(writer.close()) << fail_block;
    EXPECT_EQ(sink.blocks(), fail_block) << "no block is handed over behind a lost one";
    // A block may be less than full, so what arrived is compared as a prefix of the expected
    // bytes, whatever its length.
    EXPECT_EQ(sink.data(), expected.substr(0, sink.data().size())) << "the blocks before it, whole";
    EXPECT_EQ(sink.data().empty(), fail_block == 1) << fail_block;
    // With block 7 lost, six blocks of up to 16 went before it, at most 96 bytes; with block 1
    // lost, none.
    EXPECT_LE(sink.data().size(), 16 * (fail_block - 1)) << fail_block;
  }
}
