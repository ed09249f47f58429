// MS-DOS side of environment.h: settings read from the environment block the PSP names.
#include "platform/environment.h"

#include "runtime/dos_call.h"
#include "runtime/runtime.h"

#include <string_view>

namespace platform {

namespace {
constexpr std::uint16_t kEnvironmentSegmentOffset = 0x2C;
// An environment block is at most 32 KiB; a block without its ending is read no further.
constexpr std::uint16_t kEnvironmentLimit = 0x8000;
} // namespace

// The environment block holds NAME=value texts, each ended by a NUL, and an
// empty text after the last.
std::optional<std::string> environment_value(const char* name) {
  std::uint16_t segment = dos::far_word(dos::psp_segment(), kEnvironmentSegmentOffset);
  if (segment == 0) {
    return std::nullopt;
  }
  std::string_view wanted(name);
  std::uint16_t at = 0;
  while (at < kEnvironmentLimit && dos::far_byte(segment, at) != 0) {
    std::string entry;
    for (char c = 0; at < kEnvironmentLimit && (c = static_cast<char>(dos::far_byte(segment, at))) != 0; ++at) {
      entry.push_back(c);
    }
    ++at;
    if (entry.size() > wanted.size() && entry[wanted.size()] == '=' && entry.starts_with(wanted)) {
      return entry.substr(wanted.size() + 1);
    }
  }
  return std::nullopt;
}

} // namespace platform
