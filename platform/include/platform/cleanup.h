#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

class OutputFile;

// The one cleanup of a run that writes an output file: whatever ends the run
// before it completes (an error, an allocation that fails, a signal or a
// console event) discards the output through here while the file is still
// open and locked, so that no partial listing survives and no other run's
// file can be reached.
//
// At most one output is armed at a time. The calls allocate nothing and
// throw nothing, and run_cleanup may be called from a signal handler, from an
// allocator that has just failed or from any error path, as often as it
// likes: the first call discards, later ones do nothing.

// Arms the cleanup for `output`, which must stay alive until it is disarmed
// or the cleanup has run. Called as soon as the output is open.
void arm_cleanup(OutputFile& output) noexcept;

// The run completed (its output is written and closed): nothing is to be
// discarded any more.
void disarm_cleanup() noexcept;

// Discards the armed output (OutputFile::discard) and disarms; does nothing
// when nothing is armed.
void run_cleanup() noexcept;

// Holds the signals that end a run, where the system has them, while it
// lives: one that arrives meanwhile is taken as it ends, so that what the
// scope does is never cut in two. The cleanup holds them while it takes the
// output and discards it; a program holds them across the opening of its
// output file and the arming, so that a signal then finds the output armed.
// Allocates nothing; it may be used in a signal handler.
class EndingSignalsHeld {
public:
  EndingSignalsHeld() noexcept;
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  static constexpr std::size_t kRoom = 128;

private:
  alignas(8) unsigned char before_[kRoom]; // what was held before, in the system's own form
};

// The line a run that runs out of memory ends with, in the program's own
// words with its line end; it must outlive the run (a literal).
void set_out_of_memory_line(std::string_view line) noexcept;

// The allocation-failure path: runs the cleanup, writes the out-of-memory
// line on standard error and ends the process with exit code 1. Never
// returns; neither it nor anything it calls allocates.
[[noreturn]] void fail_out_of_memory() noexcept;

} // namespace platform
