// The text-mode streams on arbitrary bytes, block sizes and call patterns.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "platform/text_stream.h"
#include "platform_testing/bytes.h"
#include "platform_testing/memory_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using platform::TextReader;
using platform::TextWriter;
using platform_testing::MemorySink;
using platform_testing::MemorySource;

// What a reader must give: the bytes before the first 0x1A, without CRs.
std::string text_mode_input(std::string_view bytes) {
  std::string result;
  for (char c : bytes.substr(0, bytes.find('\x1A'))) {
    if (c != '\r') {
      result += c;
    }
  }
  return result;
}

// Cycles through the bits of a few pattern bytes, two at a time.
class Pattern {
public:
  explicit Pattern(std::string bits) : bits_(bits.empty() ? std::string(1, '\0') : std::move(bits)) {}
  unsigned next() {
    auto byte = static_cast<unsigned char>(bits_[(step_ / 4) % bits_.size()]);
    unsigned value = (byte >> (2 * (step_ % 4))) & 3U;
    ++step_;
    return value;
  }

private:
  std::string bits_;
  std::size_t step_ = 0;
};

// Reads to the end by runs, with a peek (or two) before a run where the
// pattern says; a peek must show the run's first byte and take nothing.
std::string read_all(TextReader& reader, Pattern& pattern) {
  std::string result;
  while (true) {
    unsigned step = pattern.next();
    int peeked = TextReader::kEnd;
    if (step != 1) {
      peeked = reader.peek();
      FUZZ_CHECK(peeked >= TextReader::kEnd && peeked <= 0xFF);
      if (step == 2) {
        FUZZ_CHECK(reader.peek() == peeked);
      }
    }
    std::string_view run = reader.read_run();
    if (step != 1) {
      FUZZ_CHECK(run.empty() ? peeked == TextReader::kEnd : peeked == static_cast<unsigned char>(run.front()));
    }
    if (run.empty()) {
      break;
    }
    FUZZ_CHECK(run.find('\r') == std::string_view::npos);
    result += run;
  }
  // The end is for good.
  FUZZ_CHECK(reader.peek() == TextReader::kEnd);
  FUZZ_CHECK(reader.read_run().empty());
  return result;
}

void check_reader(const std::string& bytes, std::size_t buffer_size, std::size_t chunk, std::size_t fail_after,
                  const std::string& pattern_bits) {
  std::string_view readable(bytes);
  readable = readable.substr(0, std::min(fail_after, readable.size()));
  std::string expected = text_mode_input(readable);
  // A source that fails is read up to the failure unless a 0x1A came first.
  bool fails = fail_after <= bytes.size() && readable.find('\x1A') == std::string_view::npos;

  MemorySource by_byte(bytes, chunk, fail_after);
  TextReader plain(by_byte, buffer_size);
  Pattern always_peek(std::string(1, '\0'));
  FUZZ_CHECK(read_all(plain, always_peek) == expected);
  FUZZ_CHECK(plain.failed() == fails);

  MemorySource mixed_source(bytes, chunk, fail_after);
  TextReader mixed(mixed_source, buffer_size);
  Pattern pattern(pattern_bits);
  FUZZ_CHECK(read_all(mixed, pattern) == expected);
  FUZZ_CHECK(mixed.failed() == fails);
}

// A sink that keeps every block so that their sizes can be checked.
class BlockSink final : public platform::ByteSink {
public:
  bool write(const char* data, std::size_t size) override {
    FUZZ_CHECK(size > 0);
    largest_ = std::max(largest_, size);
    data_.append(data, size);
    return true;
  }
  bool close() override {
    ++closes_;
    return true;
  }
  const std::string& data() const { return data_; }
  std::size_t largest() const { return largest_; }
  int closes() const { return closes_; }

private:
  std::string data_;
  std::size_t largest_ = 0;
  int closes_ = 0;
};

// Bytes placed in a room of the writer, text and line ends: in its buffer
// exactly when that can hold them and `spare` more, otherwise in the
// caller's spare.
void write_in_place(TextWriter& writer, std::string_view text, std::size_t spare, std::size_t capacity) {
  std::string room_bytes(text.size() * 2 + spare, '\0');
  platform::TextRoom room = writer.reserve(text.size() * 2 + spare, room_bytes);
  FUZZ_CHECK((room.start() != room_bytes.data()) == (text.size() * 2 + spare <= capacity));
  while (!text.empty()) {
    std::size_t run = std::min(text.find('\n'), text.size());
    room.copy(text.data(), run);
    text.remove_prefix(run);
    if (!text.empty()) {
      room.end_line();
      text.remove_prefix(1);
    }
  }
  writer.commit(room);
}

// Writes `bytes` in pieces with put, write, reserve and commit, and
// put_unconverted mixed as the pattern says; `after_each` sees how much has
// been handed over.
template <typename AfterEach>
void write_all(TextWriter& writer, std::string_view bytes, std::size_t capacity, Pattern& pattern,
               AfterEach after_each) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    unsigned method = pattern.next();
    std::size_t piece = std::min<std::size_t>(1 + pattern.next() * 7 + pattern.next(), bytes.size() - done);
    std::string_view text = bytes.substr(done, piece);
    switch (method) {
    case 0:
      for (char c : text) {
        writer.put(c);
      }
      break;
    case 1:
      writer.write(text);
      break;
    case 2:
      write_in_place(writer, text, pattern.next() * 50, capacity);
      break;
    default:
      // Bytes as they are, each CR before a LF put by the caller.
      for (char c : text) {
        if (c == '\n') {
          writer.put_unconverted('\r');
        }
        writer.put_unconverted(c);
      }
      break;
    }
    done += piece;
    after_each(done);
  }
}

void check_writer(const std::string& bytes, std::size_t buffer_size, std::size_t accept,
                  const std::string& pattern_bits) {
  std::string expected = platform_testing::crlf(bytes);
  std::size_t capacity = std::max<std::size_t>(buffer_size, 2);

  // Buffered: the same bytes, in blocks no larger than the buffer.
  BlockSink buffered_sink;
  {
    TextWriter writer(buffered_sink, TextWriter::Buffering::kBuffered, buffer_size);
    Pattern pattern(pattern_bits);
    write_all(writer, bytes, capacity, pattern, [](std::size_t) {});
    FUZZ_CHECK(writer.close());
    FUZZ_CHECK(writer.close());
  }
  FUZZ_CHECK(buffered_sink.data() == expected);
  FUZZ_CHECK(buffered_sink.largest() <= capacity);
  FUZZ_CHECK(buffered_sink.closes() == 1);

  // Unbuffered: every call has reached the sink before it returns.
  BlockSink unbuffered_sink;
  {
    TextWriter writer(unbuffered_sink, TextWriter::Buffering::kUnbuffered, buffer_size);
    Pattern pattern(pattern_bits);
    // With the whole output checked at the end, its length after each call
    // shows that the call's bytes, and no more, have arrived.
    std::size_t counted = 0;
    std::size_t output_length = 0;
    write_all(writer, bytes, capacity, pattern, [&](std::size_t done) {
      for (; counted < done; ++counted) {
        output_length += bytes[counted] == '\n' ? 2 : 1;
      }
      FUZZ_CHECK(unbuffered_sink.data().size() == output_length);
    });
    FUZZ_CHECK(writer.close());
  }
  FUZZ_CHECK(unbuffered_sink.data() == expected);

  // A sink that fills up: the failure is reported, what arrived is the
  // beginning of the output, and nothing is reported lost that arrived.
  MemorySink full_sink(accept);
  bool closed_ok = false;
  {
    TextWriter writer(full_sink, TextWriter::Buffering::kBuffered, buffer_size);
    Pattern pattern(pattern_bits);
    write_all(writer, bytes, capacity, pattern, [](std::size_t) {});
    closed_ok = writer.close();
    FUZZ_CHECK(writer.ok() == closed_ok);
  }
  FUZZ_CHECK(closed_ok == (expected.size() <= accept));
  FUZZ_CHECK(std::string_view(expected).substr(0, full_sink.data().size()) == full_sink.data());
  FUZZ_CHECK(!closed_ok || full_sink.data() == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  std::size_t reader_buffer = input.number(255); // 0 is taken as 1
  std::size_t chunk = 1 + input.number(254);
  std::size_t fail_after = input.flag() ? input.number(0xFFFF) : MemorySource::kNever;
  std::size_t writer_buffer = input.number(255); // 0 and 1 are taken as 2
  std::size_t accept = input.flag() ? input.number(0xFFFF) : MemorySink::kUnlimited;
  std::string pattern = input.take(4);
  std::string bytes = input.rest();

  check_reader(bytes, reader_buffer, chunk, fail_after, pattern);
  check_writer(bytes, writer_buffer, accept, pattern);
  return 0;
}
