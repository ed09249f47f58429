// MS-DOS side of args.h: the arguments split from the PSP's command tail.
#include "../args.h"

#include "dos_forms.h"
#include "runtime/dos_call.h"
#include "runtime/runtime.h"

#include <array>

namespace platform {

namespace {
constexpr std::uint16_t kTailOffset = 0x80;
constexpr std::size_t kTailBytes = 128;
} // namespace

// The system hands a program its command tail alone, not split and without
// the program's name; it is split here by the old system's rule.
std::vector<std::string> process_arguments(int /*argc*/, const char* const* /*argv*/) {
  std::uint16_t psp = dos::psp_segment();
  std::array<std::uint8_t, kTailBytes> tail{};
  for (std::size_t i = 0; i < tail.size(); ++i) {
    tail[i] = dos::far_byte(psp, static_cast<std::uint16_t>(kTailOffset + i));
  }
  return dos::tail_arguments(tail);
}

} // namespace platform
