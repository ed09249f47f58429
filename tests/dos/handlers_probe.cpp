// HANDLERS.EXE: the DOS backend's handlers and output identity, where
// DOSBox never raises the interrupts itself.
//
//   HANDLERS critical  raises INT 24h as the system would for a critical
//                      error: the answer must be "fail" (AL = 3)
//   HANDLERS break     opens PROBE.OUT, arms the cleanup, writes, then raises
//                      INT 23h as Ctrl-C would: the file must be gone after
//   HANDLERS place     creates files under names in other case and longer
//                      than 8.3: each must be known by the entry the search
//                      gives for it, and by no other entry
//   HANDLERS window    raises INT 23h while the resolution of SUB has made
//                      it current: the armed PROBE.OUT must be gone,
//                      SUB\PROBE.OUT kept, and the start directory current
//                      again before the handler returns
//   HANDLERS window-critical
//                      raises INT 24h in the same window, then ends the run
//                      there as memory that runs out ends it: the armed
//                      output must be gone and the start directory current
//                      when the program has ended, which the launcher checks
//
// Each writes one line naming what it found.

#include "platform/cleanup.h"
#include "platform/program.h"

#include "dos_call.h"
#include "dos_services.h"
#include "kept_directories.h"
#include "runtime.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace {

constexpr std::string_view kOutOfMemory = "HANDLERS: out of memory\n";

// The system calls the handler with the flags, CS and IP on the stack; a
// handler that ends the program returns far with carry set and leaves the
// flags for the system to drop, which here the caller does itself.
void raise_break() {
  asm volatile("int $0x23\n\tpopfw" : : : "eax", "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

std::uint8_t raise_critical_error() {
  std::uint16_t ax = 0x0000; // a read error on drive A:
  asm volatile("int $0x24" : "+a"(ax) : : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
  return static_cast<std::uint8_t>(ax & 0xFF);
}

bool exists(platform::FileSystem& fs, const std::string& name) { return fs.open_read(name) != nullptr; }

void say(std::string_view line) { platform::dos::write_handle(1, line.data(), line.size()); }

// What the hook found in the window, read once the resolution is over.
std::optional<std::string> start_directory;
bool put_back_in_window = false;

std::optional<std::string> current_directory() {
  std::uint16_t error = 0;
  return platform::dos::drive_directory(0, error);
}

void break_in_window() {
  raise_break();
  put_back_in_window = current_directory() == start_directory;
}

void critical_error_in_window() {
  say(raise_critical_error() == 3 ? "fail\r\n" : "not fail\r\n");
  say(current_directory() == start_directory ? "not changed yet\r\n" : "changed\r\n");
  platform::fail_out_of_memory();
}

// PROBE.OUT armed in the start directory, and SUB\PROBE.OUT beside it: the
// name the discard would take relative to SUB.
bool prepare_window(platform::Io& io, std::unique_ptr<platform::OutputFile>& armed) {
  platform::dos::Registers r;
  r.ax = 0x3900;
  r.dx = platform::dos::offset_of("SUB");
  platform::dos::call(r);
  platform::OutputOpening other = io.fs.open_write("SUB\\PROBE.OUT");
  platform::OutputOpening opening = io.fs.open_write("PROBE.OUT");
  if (!other.file || !opening.file || !other.file->write("other", 5) || !other.file->close()) {
    return false;
  }
  start_directory = current_directory();
  armed = std::move(opening.file);
  platform::arm_cleanup(*armed);
  return armed->write("partial", 7);
}

int window(platform::Io& io, void (*hook)()) {
  std::unique_ptr<platform::OutputFile> armed;
  if (!prepare_window(io, armed)) {
    return platform::fail(io, "HANDLERS: cannot create the files\n");
  }
  platform::dos::set_directory_change_hook(hook);
  io.fs.resolve_directory("SUB");
  platform::dos::set_directory_change_hook(nullptr);
  io.out.write(exists(io.fs, "PROBE.OUT") ? "kept\n" : "discarded\n");
  io.out.write(exists(io.fs, "SUB\\PROBE.OUT") ? "other kept\n" : "other deleted\n");
  io.out.write(put_back_in_window ? "put back\n" : "left changed\n");
  return platform::kExitSuccess;
}

int place(platform::Io& io) {
  struct Made {
    const char* created_as;
    const char* found_as;
  };
  // Two at once, as many as the backend keeps open.
  const Made made[] = {{"place.out", "PLACE.OUT"}, {"averylongname.text", "AVERYLON.TEX"}};
  constexpr std::size_t kCount = std::size(made);
  std::unique_ptr<platform::OutputFile> files[kCount];
  for (std::size_t i = 0; i < kCount; ++i) {
    platform::OutputOpening opening = io.fs.open_write(made[i].created_as);
    if (!opening.file) {
      return platform::fail(io, "HANDLERS: cannot create a file\n");
    }
    files[i] = std::move(opening.file);
  }
  // Searched by its absolute form, as a walk searches every directory.
  std::optional<std::string> here = io.fs.current_directory();
  platform::DirectoryOpening directory = io.fs.open_directory(here ? *here : std::string());
  if (!directory.directory) {
    return platform::fail(io, "HANDLERS: cannot search the directory\n");
  }
  int known = 0;
  platform::FindEntry entry;
  while (directory.directory->next(platform::kAttrAll, entry) == platform::SearchStep::kFound) {
    for (std::size_t i = 0; i < kCount; ++i) {
      bool same_name = entry.name == made[i].found_as;
      if ((entry.id == files[i]->id()) != same_name) {
        return platform::fail(io, "HANDLERS: " + std::string(entry.name) + " and " + made[i].created_as +
                                      " told apart wrongly\n");
      }
      known += same_name ? 1 : 0;
    }
  }
  io.out.write(known == static_cast<int>(kCount) ? "each file known by its place\n" : "a file was not found\n");
  return known == static_cast<int>(kCount) ? platform::kExitSuccess : platform::kExitFailure;
}

int probe(const platform::Arguments& arguments, platform::Io& io) {
  const std::string mode = arguments.empty() ? std::string() : arguments[0];
  if (mode == "critical") {
    io.out.write(raise_critical_error() == 3 ? "fail\n" : "not fail\n");
    return platform::kExitSuccess;
  }
  if (mode == "break") {
    platform::OutputOpening opening = io.fs.open_write("PROBE.OUT");
    if (!opening.file) {
      return platform::fail(io, "HANDLERS: cannot open PROBE.OUT\n");
    }
    platform::arm_cleanup(*opening.file);
    opening.file->write("partial", 7);
    raise_break();
    io.out.write(exists(io.fs, "PROBE.OUT") ? "kept\n" : "discarded\n");
    return platform::kExitSuccess;
  }
  if (mode == "place") {
    return place(io);
  }
  if (mode == "window") {
    return window(io, break_in_window);
  }
  if (mode == "window-critical") {
    return window(io, critical_error_in_window);
  }
  return platform::fail(io, "usage: HANDLERS critical|break|place|window|window-critical\n");
}

} // namespace

int main(int argc, char** argv) { return platform::run_main(argc, argv, probe, kOutOfMemory); }
