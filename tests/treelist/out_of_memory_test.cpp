// The run with every allocation, from the Nth on, refused: no allocation
// failure may escape it, crash it or leave a listing behind. The program's
// global allocator is replaced here, so this is a test program of its own;
// each run is a child process, since the allocation-failure path ends it.
#include "messages.h"
#include "treelist.h"

#include "platform/cleanup.h"

#include "platform_testing/temporary_folder.h"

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
bool only_one = false; // refuse the one allocation past `granted`, not every later one

} // namespace

// The allocator hands out malloc's blocks, which the compiler cannot know.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// A refusal goes to the installed handler, as the standard allocator's does.
void* operator new(std::size_t size) {
  if (armed) {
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

// One run in a child process, allocations refused from the `n`th on (or the
// `n`th alone), under the allocation-failure path the programs run with.
[[noreturn]] void refused_run(const platform::Arguments& arguments, std::size_t n, bool one) {
  platform::set_out_of_memory_line(treelist::kTreeTooDeep);
  std::set_new_handler(platform::fail_out_of_memory);
  FixedSink out_sink;
  FixedSink err_sink;
  platform::TextWriter out(out_sink);
  platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
  platform::Io io{out, err, platform::host_file_system()};
  only_one = one;
  granted = n;
  armed = true;
  int code = treelist::run(arguments, io);
  armed = false;
  // A run that went on as if nothing had failed shows as 99.
  std::_Exit(refused_any ? 99 : code);
}

TEST(OutOfMemory, EveryRefusedAllocationEndsTheRunWithTheTooDeepErrorAndNoListing) {
#if !GTEST_HAS_DEATH_TEST
  GTEST_SKIP() << "each run needs a child process of its own";
#else
  const platform_testing::TemporaryFolder folder("treelist_memory_");
  const fs::path& base = folder.path();
  for (const char* file : {"root/a.txt", "root/sub/b.txt", "root/sub/deep/c.txt", "root/other/d.txt"}) {
    fs::create_directories((base / file).parent_path());
    std::ofstream(base / file) << "x";
  }
  const platform::Arguments arguments = {"1", (base / "out.csv").string(), (base / "root").string()};

  for (bool one : {false, true}) {
    std::size_t completed_at = 0;
    for (std::size_t n = 0; n < 10000 && completed_at == 0; ++n) {
      std::string what = std::string(one ? "allocation " : "every allocation from ") + std::to_string(n + 1) +
                         (one ? " alone" : " on") + " refused";
      int status = 0;
      // A run that gets every allocation ends 0 with its listing; any other
      // ends 1 with the one line, its listing discarded.
      auto record = [&status](int exit_status) {
        status = exit_status;
        return true;
      };
      EXPECT_EXIT(refused_run(arguments, n, one), record, "^(\\*ERROR\\* Directory tree too deep\r\n)?$") << what;
      bool left = fs::exists(base / "out.csv");
      if (status == 0) {
        completed_at = n;
        EXPECT_TRUE(left) << what;
      } else {
        EXPECT_TRUE(testing::ExitedWithCode(1)(status)) << what << ": status " << status;
        EXPECT_FALSE(left) << what;
      }
      fs::remove(base / "out.csv");
    }
    EXPECT_GT(completed_at, 0U) << "a run needs some allocations, and at last gets all it asks for";
  }
#endif
}

} // namespace
