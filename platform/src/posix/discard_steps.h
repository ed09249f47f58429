#pragma once

namespace platform::posix {

// The points between the steps of an output file's discard at which another
// process may act on the directory; a test stands in for that process here.
enum class DiscardStep {
  kLookedAtName, // the name was seen to be this run's file, and is not moved yet
  kMovedAside,   // the name's file was moved to this run's own name, and not looked at yet
};

// Called at each step when set; null in the programs.
extern void (*discard_step_hook)(DiscardStep step);

// Called once an output file is created and before it is locked and
// emptied, when set, so that a test can send a signal there; null in the
// programs.
extern void (*created_hook)();

} // namespace platform::posix
