// LAUNCH.EXE: starts one DOS program with its standard streams on files and
// keeps its exit code, which is how tests see a run byte for byte. DOSBox's
// shell can redirect neither standard error nor keep an errorlevel.
//
//   LAUNCH FOLDER
//
// FOLDER (with its final backslash) holds PROGRAM, the program's path, and
// TAIL, its command tail exactly as the program is to find it, and IN, its
// standard input. The run's standard output goes to OUT, its standard error
// to ERR, and its exit code and the way it ended (0: normally, 1: Ctrl-C,
// 2: critical error, 3: resident) to CODE as "CODE WAY". Where the run left
// the current drive or any drive's current directory other than it found
// them goes to MOVED, one line each, since the caller's would have moved
// with them. The launcher's own
// exit code is 0 when the program ran, whatever it returned; otherwise 1,
// with the reason on its standard output. Its files and drives it reaches
// through the backend's own services; only what no program of ours asks for
// (45h, 46h, 4B00h and 4Dh) it calls itself, through the same layer.

#include "dos_call.h"
#include "dos_services.h"
#include "handle_io.h"
#include "runtime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using platform::dos::far_byte;
using platform::dos::offset_of;
using platform::dos::Registers;

void write_text(std::uint16_t handle, std::string_view text) {
  platform::dos::write_fully(handle, text.data(), text.size());
}

[[noreturn]] void give_up(std::string_view reason, std::string_view name) {
  write_text(platform::dos::kStandardOutput, "LAUNCH: ");
  write_text(platform::dos::kStandardOutput, reason);
  write_text(platform::dos::kStandardOutput, name);
  write_text(platform::dos::kStandardOutput, "\r\n");
  platform::dos::exit_program(1);
}

std::uint16_t open_file(const std::string& path) {
  std::uint16_t error = 0;
  std::optional<std::uint16_t> handle = platform::dos::open_for_reading(path.c_str(), error);
  if (!handle) {
    give_up("cannot open ", path);
  }
  return *handle;
}

std::uint16_t create_file(const std::string& path) {
  std::uint16_t error = 0;
  std::optional<std::uint16_t> handle = platform::dos::create_file(path.c_str(), error);
  if (!handle) {
    give_up("cannot create ", path);
  }
  return *handle;
}

// The whole of a small file, at most `limit` bytes.
std::string read_file(const std::string& path, std::size_t limit) {
  std::uint16_t handle = open_file(path);
  std::string text(limit + 1, '\0');
  std::ptrdiff_t count = platform::dos::read_handle(handle, text.data(), text.size());
  if (count < 0) {
    give_up("cannot read ", path);
  }
  platform::dos::close_handle(handle);
  if (static_cast<std::size_t>(count) > limit) {
    give_up("too long: ", path);
  }
  text.resize(static_cast<std::size_t>(count));
  return text;
}

// Creates `path` with `text` as all it holds.
void write_file(const std::string& path, std::string_view text) {
  const std::uint16_t handle = create_file(path);
  write_text(handle, text);
  platform::dos::close_handle(handle);
}

std::uint16_t duplicate(std::uint16_t handle) {
  Registers r;
  r.ax = 0x4500;
  r.bx = handle;
  if (!platform::dos::call(r)) {
    give_up("cannot duplicate a standard handle", "");
  }
  return r.ax;
}

void force_duplicate(std::uint16_t from, std::uint16_t onto) {
  Registers r;
  r.ax = 0x4600;
  r.bx = from;
  r.cx = onto;
  if (!platform::dos::call(r)) {
    give_up("cannot redirect a standard handle", "");
  }
}

// EXEC's parameter block: the environment (0: a copy of this one), the
// command tail and the two FCBs, each as a far pointer.
struct [[gnu::packed]] ExecBlock {
  std::uint16_t environment;
  std::uint16_t tail_offset;
  std::uint16_t tail_segment;
  std::uint16_t fcb1_offset;
  std::uint16_t fcb1_segment;
  std::uint16_t fcb2_offset;
  std::uint16_t fcb2_segment;
};

std::string decimal(unsigned value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

// Where DOS stands: the current drive, then each drive's current directory
// ("A:\\PATH", empty for a drive that is not there).
std::array<std::string, 27> where_dos_stands() {
  std::array<std::string, 27> where{};
  where[0] = std::string("current drive ") + static_cast<char>('A' + platform::dos::current_drive() - 1);
  for (std::uint8_t drive = 1; drive <= 26; ++drive) {
    std::uint16_t error = 0;
    if (std::optional<std::string> path = platform::dos::drive_directory(drive, error)) {
      where[drive] = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + *path;
    }
  }
  return where;
}

} // namespace

// EXEC may leave every register changed, SS:SP included, on the DOS versions
// that this has to run on; they are kept in the code segment, the one that
// survives. Returns 0 or the DOS error code.
extern "C" std::uint32_t dos_exec(std::uint32_t path, std::uint32_t block);
asm(R"(
  .pushsection .text.dos_exec,"ax",@progbits
  .code16
  .globl dos_exec
dos_exec:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushw %ds
  pushw %es
  movw 24(%esp), %dx
  movw 28(%esp), %bx
  movl %esp, %cs:.Lsaved_esp
  movw %ss, %cs:.Lsaved_ss
  movw $0x4B00, %ax
  int $0x21
  cli
  movw %cs:.Lsaved_ss, %ss
  movl %cs:.Lsaved_esp, %esp
  sti
  jc .Lfailed
  xorl %eax, %eax
  jmp .Ldone
.Lfailed:
  movzwl %ax, %eax
.Ldone:
  popw %es
  popw %ds
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl
.Lsaved_esp:
  .long 0
.Lsaved_ss:
  .word 0
  .code16gcc
  .popsection
)");

int main(int /*argc*/, char** /*argv*/) {
  // The launcher's own tail names the folder; spaces around it are the shell's.
  std::string folder;
  const std::uint16_t psp = platform::dos::psp_segment();
  const std::uint8_t length = far_byte(psp, 0x80);
  for (std::uint16_t i = 0; i < length; ++i) {
    char c = static_cast<char>(far_byte(psp, static_cast<std::uint16_t>(0x81 + i)));
    if (c != ' ' && c != '\t' && c != '\r') {
      folder += c;
    }
  }
  if (folder.empty()) {
    give_up("usage: LAUNCH FOLDER", "");
  }

  const std::string program = read_file(folder + "PROGRAM", 79);
  const std::string tail = read_file(folder + "TAIL", 126);
  // The tail as DOS keeps it in a PSP: its length, its bytes and a CR.
  std::array<char, 128> tail_block{};
  tail_block[0] = static_cast<char>(tail.size());
  tail.copy(tail_block.data() + 1, tail.size());
  tail_block[tail.size() + 1] = '\r';
  // Unopened FCBs: no drive, blank names, as for a tail without file names.
  std::array<char, 37> fcb{};
  for (std::size_t i = 1; i < 12; ++i) {
    fcb[i] = ' ';
  }

  const std::uint16_t input = open_file(folder + "IN");
  const std::uint16_t output = create_file(folder + "OUT");
  const std::uint16_t error = create_file(folder + "ERR");
  const std::array<std::uint16_t, 3> kept = {duplicate(0), duplicate(1), duplicate(2)};
  force_duplicate(input, 0);
  force_duplicate(output, 1);
  force_duplicate(error, 2);
  platform::dos::close_handle(input);
  platform::dos::close_handle(output);
  platform::dos::close_handle(error);

  const std::array<std::string, 27> before = where_dos_stands();
  const std::uint16_t segment = platform::dos::data_segment();
  ExecBlock block{0,       offset_of(tail_block.data()), segment, offset_of(fcb.data()),
                  segment, offset_of(fcb.data()),        segment};
  std::uint32_t failure = dos_exec(offset_of(program.c_str()), offset_of(&block));

  for (std::uint16_t handle = 0; handle < 3; ++handle) {
    force_duplicate(kept[handle], handle);
    platform::dos::close_handle(kept[handle]);
  }
  if (failure != 0) {
    give_up("cannot start ", program + " (DOS error " + decimal(failure) + ")");
  }

  Registers r;
  r.ax = 0x4D00;
  platform::dos::call(r);
  const std::array<std::string, 27> after = where_dos_stands();
  std::string moved;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      moved += before[i] + " became " + after[i] + "\r\n";
    }
  }
  write_file(folder + "MOVED", moved);
  write_file(folder + "CODE", decimal(r.ax & 0xFFU) + " " + decimal(r.ax >> 8U) + "\r\n");
  return 0;
}
