#pragma once

namespace platform {

// Called by the cleanup once it has taken the armed output and before it
// discards it, when set, so that a test can send a signal at that point;
// null in the programs.
extern void (*cleanup_taken_hook)();

} // namespace platform
