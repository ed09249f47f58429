// The run with every allocation, from the Nth on, refused: no allocation
// failure may escape it, crash it or leave a listing behind. The program's
// global allocator is replaced here, so this is a test program of its own;
// each run is a child process, since the allocation-failure path ends it.
// Built on POSIX hosts only: a child process per refused allocation costs
// seconds each under Wine.
#include "messages.h"
#include "treelist.h"

#include "platform/cleanup.h"

#include "test_support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace {

// Allocations still granted while armed; every one after them fails.
bool armed = false;
bool refused_any = false;
std::size_t granted = 0;
std::size_t made = 0;  // while armed
bool only_one = false; // refuse the one allocation past `granted`, not every later one

} // namespace

// The allocator hands out malloc's blocks, which the compiler cannot know.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// A refusal goes to the installed handler, as the standard allocator's does.
void* operator new(std::size_t size) {
  if (armed) {
    ++made;
    if (granted == 0) {
      refused_any = true;
      armed = !only_one;
      if (std::new_handler handler = std::get_new_handler(); handler != nullptr) {
        handler();
      }
      throw std::bad_alloc();
    }
    --granted;
  }
  void* block = std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }              // NOLINT(cppcoreguidelines-no-malloc)
void operator delete(void* block, std::size_t) noexcept { std::free(block); } // NOLINT(cppcoreguidelines-no-malloc)

namespace {

namespace fs = std::filesystem;

// A sink of fixed room, so that the messages of a run cost no allocation.
class FixedSink final : public platform::ByteSink {
public:
  bool write(const char* data, std::size_t size) override {
    if (size > sizeof bytes_ - length_) {
      return false;
    }
    std::copy(data, data + size, bytes_ + length_);
    length_ += size;
    return true;
  }
  bool close() override { return true; }
  std::string text() const { return std::string(bytes_, length_); }

private:
  char bytes_[4096] = {};
  std::size_t length_ = 0;
};

// One run; its allocations refused from the `n`th on (or the `n`th alone),
// under the allocation-failure path the programs run with.
int run_refused(const platform::Arguments& arguments, std::size_t n, bool one) {
  platform::set_out_of_memory_line(treelist::kTreeTooDeep);
  std::set_new_handler(platform::fail_out_of_memory);
  FixedSink out_sink;
  FixedSink err_sink;
  platform::TextWriter out(out_sink);
  platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out, err, platform::host_file_system()};
  only_one = one;
  granted = n;
  made = 0;
  armed = true;
  int code = treelist::run(arguments, io);
  armed = false;
  std::set_new_handler(nullptr);
  return code;
}

// The same in a child process, which the allocation-failure path ends; one
// that went on as if nothing had failed ends with 99.
[[noreturn]] void child_run_refused(const platform::Arguments& arguments, std::size_t n, bool one) {
  int code = run_refused(arguments, n, one);
  std::_Exit(refused_any ? 99 : code);
}

TEST(OutOfMemory, EveryRefusedAllocationEndsTheRunWithTheTooDeepErrorAndNoListing) {
  const platform_testing::TemporaryFolder folder("treelist_memory_");
  const fs::path& base = folder.path();
  for (const char* file : {"root/a.txt", "root/sub/b.txt", "root/sub/deep/c.txt", "root/other/d.txt"}) {
    fs::create_directories((base / file).parent_path());
    std::ofstream(base / file) << "x";
  }
  const platform::Arguments arguments = {"1", (base / "out.csv").string(), (base / "root").string()};

  // Every allocation granted: the run completes, and tells how many it makes
  // once the buffers kept for the whole process are there, as they are in
  // the children that follow.
  ASSERT_EQ(run_refused(arguments, static_cast<std::size_t>(-1), false), 0);
  ASSERT_EQ(run_refused(arguments, static_cast<std::size_t>(-1), false), 0);
  const std::size_t allocations = made;
  ASSERT_TRUE(fs::exists(base / "out.csv"));
  ASSERT_GT(allocations, 0U) << "a run needs some allocations";
  fs::remove(base / "out.csv");

  for (bool one : {false, true}) {
    for (std::size_t n = 0; n < allocations; ++n) {
      std::string what = std::string(one ? "allocation " : "every allocation from ") + std::to_string(n + 1) +
                         (one ? " alone" : " on") + " refused";
      EXPECT_EXIT(child_run_refused(arguments, n, one), testing::ExitedWithCode(1),
                  "^\\*ERROR\\* Directory tree too deep\r\n$")
          << what;
      EXPECT_FALSE(fs::exists(base / "out.csv")) << what << ": a listing left behind";
      fs::remove(base / "out.csv");
    }
  }
}

} // namespace
