#pragma once

// The system's services as the programs reach them: software interrupts
// with their arguments in registers. The code runs in one segment of at most
// 64 KiB that holds data, heap and stack alike (DS = ES = SS), so a pointer's
// low 16 bits are its offset in every segment register the services read.
// This is the lowest layer of the DOS build: the run time, the backend above
// it and the tests' own DOS programs all reach the system through it, and it
// reaches nothing of theirs. It is 16-bit code.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::dos {

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
};

// Calls INT 21h; true when the service reports success (carry clear), else
// ax holds the error code.
inline bool call(Registers& r) {
  bool carry = false;
  asm volatile("int $0x21"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory");
  return !carry;
}

// Calls INT 10h, the video services. Some video BIOSes do not keep BP.
inline void video_call(Registers& r) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
               :
               : "memory", "cc");
}

// The segment that holds the program's data, its stack and its heap.
inline std::uint16_t data_segment() {
  std::uint16_t segment = 0;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// The offset of an object of the program's segment, as the services take it.
inline std::uint16_t offset_of(const void* object) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(object));
}

// Memory outside the program's segment (the PSP, the environment, the video
// buffer) is read through FS, which compiled code never uses.
inline std::uint8_t far_byte(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value = 0;
  std::uint32_t address = offset;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "r"(address) : "memory");
  return value;
}

inline std::uint16_t far_word(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value = 0;
  std::uint32_t address = offset;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0" : "=r"(value) : "r"(segment), "r"(address) : "memory");
  return value;
}

// Every buffer that a service fills is sized here, and only here, for the
// most that service writes on the systems these programs meet, with room to
// spare: a buffer sized by what the service is documented to give is
// overrun where a system gives more (DOSBox keeps current directories of 79
// characters where DOS's own limit is 63).
inline constexpr std::size_t kReplyRoom = 16;
// 47h: a drive's current directory below its root, and its terminator.
inline constexpr std::size_t kMostDirectoryReply = 79 + 1;
// 4Eh and 4Fh: the find record, written into the disk transfer area.
inline constexpr std::size_t kMostFindReply = 43;
template <std::size_t Most> using ReplyBuffer = std::array<char, Most + kReplyRoom>;
using DirectoryReply = ReplyBuffer<kMostDirectoryReply>;

// Error codes the services give in ax.
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kNotEnoughMemory = 8;
inline constexpr std::uint16_t kInvalidDrive = 15;
inline constexpr std::uint16_t kNoMoreFiles = 18;

} // namespace platform::dos
