#pragma once

#include "platform/file_system.h"
#include "platform/text_stream.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a program's run may touch: its two standard streams and the file
// system. main() builds the real one; tests build one from memory and fakes.
struct Io {
  TextWriter& out; // standard output, buffered
  TextWriter& err; // standard error, unbuffered
  FileSystem& fs;
};

inline constexpr int kExitSuccess = 0; // a completed run, and the usage text
inline constexpr int kExitFailure = 1; // every error

// The one way a program ends a failed run: its one message on standard
// error, then the exit code of an error.
inline int fail(Io& io, std::string_view message) {
  io.err.write(message);
  return kExitFailure;
}

using Arguments = std::vector<std::string>;
using ProgramRun = int (*)(const Arguments& arguments, Io& io);

// Runs a program on the process's argument vector and standard streams and
// gives its exit code. Checking that standard output was really written, up
// to its close, is the program's own job, since each program reports that
// failure in its own words.
// A program that writes much more than it reads may ask for a larger buffer of
// standard output, so that it hands the system fewer and larger writes.
// Memory that runs out, at the start or later, ends the run with the
// program's `out_of_memory_line` and exit code 1, after the cleanup
// (cleanup.h); so do the signals and console events that end a run, which
// then end it as they would have.
int run_main(int argc, const char* const* argv, ProgramRun run, std::string_view out_of_memory_line,
             std::size_t output_buffer_size = stream_buffer_size());

} // namespace platform
