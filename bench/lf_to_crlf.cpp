// The baseline of the paginate benchmark: a plain buffered copy of standard
// input to standard output that writes every LF as CR LF, and does nothing else.
#include <cstdio>
#include <unistd.h>

int main() {
  static char in[64 * 1024];
  static char out[2 * sizeof in];
  while (true) {
    ssize_t count = read(0, in, sizeof in);
    if (count < 0) {
      return 1;
    }
    if (count == 0) {
      return 0;
    }
    char* o = out;
    for (ssize_t i = 0; i < count; ++i) {
      if (in[i] == '\n') {
        *o++ = '\r';
      }
      *o++ = in[i];
    }
    for (const char* p = out; p < o;) {
      ssize_t written = write(1, p, static_cast<size_t>(o - p));
      if (written < 0) {
        return 1;
      }
      p += written;
    }
  }
}
