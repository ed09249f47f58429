// The floor of the paginate benchmark: the least a page formatter must do to
// its input, a copy of standard input to standard output that writes every
// LF as CR LF. Reads and writes of 1 MiB, as paginate's own output; the run
// before each LF found with memchr and moved with memcpy.
#include <cstring>
#include <unistd.h>

namespace {

constexpr size_t kBlock = 1024 * 1024;

bool write_all(const char* p, size_t size) {
  while (size > 0) {
    ssize_t written = write(1, p, size);
    if (written < 0) {
      return false;
    }
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

} // namespace

int main() {
  static char in[kBlock];
  // A block of nothing but LFs doubles in size.
  static char out[2 * kBlock];
  while (true) {
    ssize_t count = read(0, in, sizeof in);
    if (count < 0) {
      return 1;
    }
    if (count == 0) {
      return 0;
    }
    const char* p = in;
    const char* const end = in + count;
    char* o = out;
    while (p < end) {
      const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
      const char* stop = lf == nullptr ? end : static_cast<const char*>(lf);
      std::memcpy(o, p, static_cast<size_t>(stop - p));
      o += stop - p;
      p = stop;
      if (lf != nullptr) {
        *o++ = '\r';
        *o++ = '\n';
        ++p;
      }
    }
    if (!write_all(out, static_cast<size_t>(o - out))) {
      return 1;
    }
  }
}
