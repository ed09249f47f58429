// MS-DOS: the drives' current directories a run changed, noted where every way out puts them back.
#include "kept_directories.h"

#include "dos_services.h"
#include "runtime/dos_call.h"
#include "runtime/runtime.h"

#include <array>
#include <atomic>
#include <cstring>

namespace platform::dos {

namespace {

void (*directory_change_hook)() = nullptr;

// A resolution changes one drive at a time and puts it back at once; a
// put-back the system refused (a critical error answered "fail") leaves its
// drive noted beside the next.
struct KeptDirectory {
  std::atomic<std::uint8_t> drive{0}; // 0: free; set once the path is whole
  std::array<char, 3 + kMostDirectoryReply + kReplyRoom> path{};
};
constexpr std::size_t kKeptDrives = 4;
std::array<KeptDirectory, kKeptDrives> kept;

} // namespace

void set_directory_change_hook(void (*hook)()) noexcept { directory_change_hook = hook; }

void directory_changed() noexcept {
  if (directory_change_hook != nullptr) {
    directory_change_hook();
  }
}

bool keep_directory(std::uint8_t drive, std::string_view absolute) noexcept {
  // Set before anything is noted, so that no way out of the run can come
  // between the two; the exit, the one that skips the static objects' handlers
  // included, puts back whatever is still noted then.
  set_final_step(put_back_directories);
  KeptDirectory* free = nullptr;
  for (KeptDirectory& slot : kept) {
    std::uint8_t held = slot.drive.load();
    if (held == drive) {
      return true;
    }
    if (held == 0 && free == nullptr) {
      free = &slot;
    }
  }
  if (free == nullptr || absolute.size() >= free->path.size()) {
    return false;
  }
  std::memcpy(free->path.data(), absolute.data(), absolute.size());
  free->path[absolute.size()] = '\0';
  free->drive.store(drive);
  return true;
}

void put_back_directories() noexcept {
  for (KeptDirectory& slot : kept) {
    if (slot.drive.load() == 0) {
      continue;
    }
    std::uint16_t error = 0;
    if (change_directory(slot.path.data(), error)) {
      slot.drive.store(0);
    }
  }
}

} // namespace platform::dos
