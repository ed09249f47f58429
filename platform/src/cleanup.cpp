#include "platform/cleanup.h"

#include "console.h"
#include "platform/file_system.h"
#include "platform/text_stream.h"

#include "cleanup_steps.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace platform {

void (*cleanup_taken_hook)() = nullptr;

namespace {

// Read and cleared in one step, so that a signal that arrives while an error
// path is discarding finds nothing left to do, and the output is discarded once.
std::atomic<OutputFile*> armed{nullptr};
std::string_view out_of_memory_line;

} // namespace

void arm_cleanup(OutputFile& output) noexcept { armed.store(&output); }

void disarm_cleanup() noexcept { armed.store(nullptr); }

void run_cleanup() noexcept {
  // Held before the output is taken: a signal between the two would find
  // nothing armed and end the run with the output whole.
  EndingSignalsHeld held;
  if (OutputFile* output = armed.exchange(nullptr); output != nullptr) {
    if (cleanup_taken_hook != nullptr) {
      cleanup_taken_hook();
    }
    output->discard();
  }
}

void set_out_of_memory_line(std::string_view line) noexcept { out_of_memory_line = line; }

void fail_out_of_memory() noexcept {
  run_cleanup();
  // Standard error is a text stream. Converted here in a fixed block, since
  // no memory may be asked for.
  char line[128];
  char* end = line;
  copy_lf_converted(out_of_memory_line, end, sizeof line);
  standard_error().write(line, static_cast<std::size_t>(end - line));
  std::_Exit(1);
}

} // namespace platform
