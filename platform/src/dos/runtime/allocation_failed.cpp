// Where a DOS program goes when its arena is exhausted.

#include "runtime.h"

#include <string_view>

namespace platform::dos {

// Until the run's cleanup service takes this over, the line is the same for
// every program.
void allocation_failed() {
  constexpr std::string_view kLine = "Not enough memory\r\n";
  write_handle(2, kLine.data(), kLine.size());
  exit_program(1);
}

} // namespace platform::dos
