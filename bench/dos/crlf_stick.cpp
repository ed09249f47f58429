// STICK.EXE, the yardstick of paginate's speed on DOS: standard input copied
// to standard output with every LF written as CR LF, and nothing else. It
// moves its bytes as paginate's streams do, through the same calls of the
// backend and buffers of the same sizes: reads of one stream block, writes
// of one bulk output buffer.
#include "handle_io.h"
#include "platform/buffer_sizes.h"

#include <cstddef>
#include <memory>

int main() {
  using platform::dos::read_handle;
  using platform::dos::write_fully;
  const std::size_t in_size = platform::stream_buffer_size();
  const std::size_t out_size = platform::bulk_output_buffer_size();
  auto in = std::make_unique<char[]>(in_size);
  auto out = std::make_unique<char[]>(out_size);
  std::size_t length = 0;
  while (true) {
    std::ptrdiff_t count = read_handle(platform::dos::kStandardInput, in.get(), in_size);
    if (count < 0) {
      return 1;
    }
    if (count == 0) {
      break;
    }
    for (std::ptrdiff_t i = 0; i < count; ++i) {
      if (length + 2 > out_size) {
        if (!write_fully(platform::dos::kStandardOutput, out.get(), length)) {
          return 1;
        }
        length = 0;
      }
      if (in[i] == '\n') {
        out[length++] = '\r';
      }
      out[length++] = in[i];
    }
  }
  return write_fully(platform::dos::kStandardOutput, out.get(), length) ? 0 : 1;
}
