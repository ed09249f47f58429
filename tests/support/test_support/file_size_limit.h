#pragma once

// A built program's output tried under file size limits: none of it may be
// written, the limit falls in the middle, all but the last byte, and exactly
// all. The three programs' tests differ only in what they write and say.
#include "platform_testing/bytes.h"
#include "test_support/child_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace platform_testing {

// Checks the output file a run under `limit` left; `fits` when the whole
// output was within it.
using LimitedFileCheck = std::function<void(std::uint64_t limit, bool fits)>;

// Runs `setup` under each limit for an output of `size` bytes. A run past its
// limit must not end by a signal: it exits 1 with `message` on standard error.
// A run within it exits 0 with nothing there.
inline void expect_file_size_limits(const ChildSetup& setup, std::uint64_t size, std::uint64_t middle,
                                    const std::string& message, const LimitedFileCheck& check_file) {
  struct Case {
    const char* shows;
    std::uint64_t limit;
  };
  const Case cases[] = {
      {"no byte may be written", 0},
      {"the limit falls in the middle", middle},
      {"only the last byte is past the limit", size - 1},
      {"the output fills the limit exactly", size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    ChildSetup limited = setup;
    limited.file_size_limit = c.limit;
    ChildOutcome outcome = run_child(limited);
    bool fits = c.limit >= size;
    EXPECT_EQ(outcome.signal, 0) << "the run must not end by a signal";
    EXPECT_EQ(outcome.exit_code, fits ? 0 : 1);
    EXPECT_EQ(byte_difference(outcome.err, fits ? "" : message), "");
    check_file(c.limit, fits);
  }
}

} // namespace platform_testing
