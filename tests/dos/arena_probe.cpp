// ARENA.EXE: runs the DOS allocator to its limits under run_main, as the
// programs run, so that a test can see how a run ends when memory does.
//
//   ARENA fill     keeps 1 KiB blocks until the arena is exhausted
//   ARENA output   the same with an output file open and armed for cleanup
//   ARENA huge     asks for one block larger than the data segment
//   ARENA vector   grows a vector until it cannot grow any more
//   ARENA reuse    takes and gives back blocks of every size, large ones
//                  among them that fit only where freed neighbours merged
//   ARENA deep     recurses 10 KiB deep, past its 8 KiB stack
//
// Memory that runs out must end the run with "ARENA: out of memory" and exit
// code 1, the output file gone; "reuse" must complete with exit code 0 and
// every block holding what was written into it; a stack that overflowed must
// be reported at the exit, with exit code 1.

#include "platform/cleanup.h"
#include "platform/program.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kOutOfMemory = "ARENA: out of memory\n";

[[noreturn]] void fill() {
  std::vector<std::unique_ptr<char[]>> blocks;
  blocks.reserve(100);
  while (true) {
    blocks.push_back(std::make_unique<char[]>(1024));
    if (blocks.size() == blocks.capacity()) {
      // The list itself must not be what runs out first.
      blocks.reserve(blocks.size() + 100);
    }
  }
}

// The order in which blocks are given back: first to last, last to first,
// or every other one and then the rest, which leaves holes to merge.
enum class Order { kForward, kBackward, kAlternate };

std::size_t nth(std::size_t k, std::size_t count, Order order) {
  switch (order) {
  case Order::kForward:
    return k;
  case Order::kBackward:
    return count - 1 - k;
  case Order::kAlternate:
    break;
  }
  const std::size_t evens = (count + 1) / 2;
  return k < evens ? 2 * k : 2 * (k - evens) + 1;
}

// Blocks of `size` bytes, each filled with its own byte, checked and given
// back in `order`: false when any block lost its bytes.
bool take_and_give_back(std::size_t count, std::size_t size, Order order) {
  std::vector<std::unique_ptr<unsigned char[]>> blocks(count);
  for (std::size_t i = 0; i < count; ++i) {
    blocks[i] = std::make_unique<unsigned char[]>(size);
    for (std::size_t j = 0; j < size; ++j) {
      blocks[i][j] = static_cast<unsigned char>(i);
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = nth(k, count, order);
    for (std::size_t j = 0; j < size; ++j) {
      if (blocks[i][j] != static_cast<unsigned char>(i)) {
        return false;
      }
    }
    blocks[i].reset();
  }
  return true;
}

// Each level holds a frame of its own of some 256 bytes, every byte of it
// written, so that the stack that grows past its room writes over the guard
// below it rather than stepping over it.
int recurse(int depth) {
  volatile char frame[256];
  for (volatile char& byte : frame) {
    byte = static_cast<char>(depth);
  }
  if (depth == 0) {
    return frame[0];
  }
  return recurse(depth - 1) + frame[0];
}

int probe(const platform::Arguments& arguments, platform::Io& io) {
  const std::string mode = arguments.empty() ? std::string() : arguments[0];
  if (mode == "fill") {
    fill();
  }
  if (mode == "output") {
    platform::OutputOpening opening = io.fs.open_write("PROBE.OUT");
    if (!opening.file) {
      return platform::fail(io, "ARENA: cannot open PROBE.OUT\n");
    }
    platform::arm_cleanup(*opening.file);
    opening.file->write("partial", 7);
    fill();
  }
  if (mode == "huge") {
    std::string text;
    text.reserve(70000);
    return platform::fail(io, "ARENA: a block larger than the segment was given\n");
  }
  if (mode == "vector") {
    std::vector<std::uint32_t> values;
    while (true) {
      values.push_back(static_cast<std::uint32_t>(values.size()));
    }
  }
  if (mode == "reuse") {
    // Each round needs most of the arena at once, in pieces of one size, so
    // it fits only when every block of the round before has merged back.
    const std::size_t sizes[] = {8, 100, 1000, 4000, 30000};
    const Order orders[] = {Order::kForward, Order::kBackward, Order::kAlternate};
    for (Order order : orders) {
      for (std::size_t size : sizes) {
        const std::size_t count = 36000 / (size + 8);
        if (!take_and_give_back(count, size, order)) {
          return platform::fail(io, "ARENA: a block lost its bytes\n");
        }
      }
    }
    io.out.write("reused\n");
    return platform::kExitSuccess;
  }
  if (mode == "deep") {
    return recurse(40) == 820 ? platform::kExitSuccess : platform::fail(io, "ARENA: the recursion lost its frames\n");
  }
  return platform::fail(io, "usage: ARENA fill|output|huge|vector|reuse|deep\n");
}

} // namespace

int main(int argc, char** argv) { return platform::run_main(argc, argv, probe, kOutOfMemory); }
