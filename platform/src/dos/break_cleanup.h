#pragma once

namespace platform::dos {

// What a run does when Ctrl-C or Ctrl-Break ends it: every output file it
// opened and has not closed yet is closed and then deleted, devices apart,
// so that no cut listing is left behind. Called from the break handler, so
// it allocates nothing.
void discard_outputs_on_break();

} // namespace platform::dos
