// The run with every allocation, from the Nth on, refused: no allocation
// failure may escape it, crash it or leave a listing behind. The program's
// global allocator is replaced here, so this is a test program of its own.
#include "treelist.h"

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

void* operator new(std::size_t size) {
  if (armed) {
    if (granted == 0) {
      refused_any = true;
      armed = !only_one;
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

TEST(OutOfMemory, EveryRefusedAllocationEndsTheRunWithTheTooDeepErrorAndNoListing) {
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
      FixedSink out_sink;
      FixedSink err_sink;
      platform::TextWriter out(out_sink);
      platform::TextWriter err(err_sink, platform::TextWriter::Buffering::kUnbuffered);
      platform::Io io{out, err, platform::host_file_system()};
      refused_any = false;
      only_one = one;
      granted = n;
      armed = true;
      int code = treelist::run(arguments, io);
      armed = false;

      std::string what = std::string(one ? "allocation " : "every allocation from ") + std::to_string(n + 1) +
                         (one ? " alone" : " on") + " refused";
      bool left = fs::exists(base / "out.csv");
      if (!refused_any) {
        completed_at = n;
        EXPECT_EQ(code, 0) << what;
        EXPECT_TRUE(left) << what;
      } else if (code != 0) {
        EXPECT_EQ(code, 1) << what;
        EXPECT_EQ(err_sink.text(), "*ERROR* Directory tree too deep\r\n") << what;
        EXPECT_FALSE(left) << what << " " << err_sink.text();
      } else {
        ADD_FAILURE() << what << ": the run went on as if nothing had failed";
      }
      fs::remove(base / "out.csv");
    }
    EXPECT_GT(completed_at, 0U) << "a run needs some allocations, and at last gets all it asks for";
  }
}

} // namespace
