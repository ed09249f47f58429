// The memory and string functions that the compiler calls on its own even in
// a freestanding build. Every pointer is an offset into the one data
// segment, and DS = ES there, so the string instructions serve directly.
// This file is compiled without the loop patterns that the compiler would
// turn back into calls of these very functions (platform/src/dos/runtime).

#include "byte_scan.h"

#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t size) {
  void* start = destination;
  asm volatile("addr32 rep movsb" : "+D"(destination), "+S"(source), "+c"(size) : : "memory");
  return start;
}

void* memmove(void* destination, const void* source, std::size_t size) {
  if (destination <= source || static_cast<const char*>(source) + size <= destination) {
    return memcpy(destination, source, size);
  }
  // Overlapping with the destination above: copied from the top down.
  void* start = destination;
  char* last_destination = static_cast<char*>(destination) + size - 1;
  const char* last_source = static_cast<const char*>(source) + size - 1;
  asm volatile("std\n\taddr32 rep movsb\n\tcld" : "+D"(last_destination), "+S"(last_source), "+c"(size) : : "memory");
  return start;
}

void* memset(void* destination, int value, std::size_t size) {
  void* start = destination;
  asm volatile("addr32 rep stosb" : "+D"(destination), "+c"(size) : "a"(value) : "memory");
  return start;
}

int memcmp(const void* left, const void* right, std::size_t size) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) {
      return a[i] < b[i] ? -1 : 1;
    }
  }
  return 0;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
  }
  return length;
}

// The text streams search every byte they read for CR and 0x1A through
// this: the string instruction costs a program in DOS far less per byte than
// a loop of compare and branch.
void* memchr(const void* data, int value, std::size_t size) {
  const unsigned char* found = platform::dos::scan_for_byte(data, static_cast<unsigned char>(value), size);
  return const_cast<unsigned char*>(found); // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

} // extern "C"
