// operator new and delete over the arena: the part of the data segment
// between the zeroed data and the stack, whose bounds the linker sets. Free
// blocks are kept in address order and merged with free neighbours, so that
// the buffers of one run and the strings of a walk can come and go without
// the arena falling to pieces. A request the arena cannot serve goes to the
// new handler, as the language has it (the one a program sets ends the run
// with its own line), or else ends the run with exit code 1; nothing here
// ever hands out a null pointer.

#include "runtime.h"

#include <cstddef>
#include <cstdint>
#include <new>

// The arena's bounds, as the linker script names them.
extern "C" char __arena_start[];
extern "C" char __arena_end[];

namespace {

// Every block starts with this header; a free block's `next` links the free
// list, a used block's is unused. Sizes count the header and are multiples
// of it, which keeps every payload 8-byte aligned.
struct Block {
  std::size_t size;
  Block* next;
};
constexpr std::size_t kGrain = sizeof(Block);

Block* free_list = nullptr;
bool arena_ready = false;
std::new_handler installed_handler = nullptr;

void prepare_arena() {
  // The linker aligns both ends to 16 bytes, a multiple of the grain.
  static_assert(16 % kGrain == 0);
  free_list = reinterpret_cast<Block*>(__arena_start);
  free_list->size = static_cast<std::size_t>(__arena_end - __arena_start);
  free_list->next = nullptr;
  arena_ready = true;
}

// The block that serves `size` bytes, or null.
void* take(std::size_t size) {
  if (!arena_ready) {
    prepare_arena();
  }
  // Past the segment is past any block; checked before the rounding can wrap.
  if (size > 0xFFFF) {
    return nullptr;
  }
  std::size_t needed = (size + kGrain + kGrain - 1) / kGrain * kGrain;
  for (Block** link = &free_list; *link != nullptr; link = &(*link)->next) {
    Block* block = *link;
    if (block->size < needed) {
      continue;
    }
    if (block->size - needed >= 2 * kGrain) {
      auto* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(block) + needed);
      rest->size = block->size - needed;
      rest->next = block->next;
      block->size = needed;
      *link = rest;
    } else {
      *link = block->next;
    }
    return block + 1;
  }
  return nullptr;
}

// A handler that returns has made room, so the request is tried again.
void* allocate(std::size_t size) {
  while (true) {
    if (void* block = take(size); block != nullptr) {
      return block;
    }
    if (installed_handler == nullptr) {
      platform::dos::exit_now(1);
    }
    installed_handler();
  }
}

void release(void* pointer) {
  if (pointer == nullptr) {
    return;
  }
  Block* block = static_cast<Block*>(pointer) - 1;
  Block* before = nullptr;
  Block* after = free_list;
  while (after != nullptr && after < block) {
    before = after;
    after = after->next;
  }
  block->next = after;
  if (after != nullptr && reinterpret_cast<char*>(block) + block->size == reinterpret_cast<char*>(after)) {
    block->size += after->size;
    block->next = after->next;
  }
  if (before == nullptr) {
    free_list = block;
  } else if (reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(block)) {
    before->size += block->size;
    before->next = block->next;
  } else {
    before->next = block;
  }
}

} // namespace

std::new_handler std::set_new_handler(std::new_handler handler) noexcept {
  std::new_handler previous = installed_handler;
  installed_handler = handler;
  return previous;
}
std::new_handler std::get_new_handler() noexcept { return installed_handler; }

// The handler cannot make the request that failed here smaller, so one that
// returns ends the run too.
void platform::dos::allocation_failed() {
  if (installed_handler != nullptr) {
    installed_handler();
  }
  exit_now(1);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept { return allocate(size); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t /*size*/) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t /*size*/) noexcept { release(pointer); }
