// STICK.EXE, the yardstick of paginate's speed on DOS: standard input copied
// to standard output with every LF written as CR LF, and nothing else, as
// the host's bench/lf_to_crlf.cpp does. It moves its bytes through the same
// calls of the backend and buffers of the sizes that paginate's streams use:
// reads of one stream block, writes of one bulk output buffer. A block is
// converted only where the buffer has room for it twice over, so the loop
// over its bytes checks nothing else.
#include "handle_io.h"
#include "platform/buffer_sizes.h"

#include <cstddef>
#include <memory>

int main() {
  using platform::dos::kStandardInput;
  using platform::dos::kStandardOutput;
  const std::size_t in_size = platform::stream_buffer_size();
  const std::size_t out_size = platform::bulk_output_buffer_size();
  auto in = std::make_unique<char[]>(in_size);
  auto out = std::make_unique<char[]>(out_size);
  std::size_t length = 0;
  while (true) {
    std::ptrdiff_t count = platform::dos::read_handle(kStandardInput, in.get(), in_size);
    if (count < 0) {
      return 1;
    }
    const auto size = static_cast<std::size_t>(count);
    if (size == 0 || out_size - length < 2 * size) {
      if (!platform::dos::write_fully(kStandardOutput, out.get(), length)) {
        return 1;
      }
      length = 0;
    }
    if (size == 0) {
      return 0;
    }
    char* o = out.get() + length;
    for (std::size_t i = 0; i < size; ++i) {
      if (in[i] == '\n') {
        *o++ = '\r';
      }
      *o++ = in[i];
    }
    length = static_cast<std::size_t>(o - out.get());
  }
}
