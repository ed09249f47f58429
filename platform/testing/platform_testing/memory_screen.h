#pragma once

#include "platform/screen.h"

#include <string>
#include <string_view>
#include <utility>

namespace platform_testing {

// A screen held in memory: its rows are given as text, one byte per cell; it
// counts how often it is read and can fail like a console that is not there.
class MemoryScreen final : public platform::ImageScreenSource {
public:
  MemoryScreen(int rows, int columns) { image_.reset(rows, columns); }

  // Writes `text` into row y from column x on, one character code per cell.
  void put(int x, int y, std::string_view text, std::uint8_t attribute = 0x07) {
    for (char c : text) {
      image_.at(x++, y) = platform::ScreenCell{static_cast<std::uint8_t>(c), attribute};
    }
  }
  void fail(std::string screen, std::string reason) {
    failure_ = platform::ScreenFailure{std::move(screen), std::move(reason)};
  }

  bool read(platform::ScreenImage& image, platform::ScreenFailure& failure) override {
    ++reads_;
    if (!failure_.screen.empty()) {
      failure = failure_;
      return false;
    }
    image = image_;
    return true;
  }

  int reads() const { return reads_; }

private:
  platform::ScreenImage image_;
  platform::ScreenFailure failure_;
  int reads_ = 0;
};

} // namespace platform_testing
