#pragma once

#include "platform/byte_stream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform_testing {

// Bytes from memory, handed out in chunks of at most `chunk` bytes; after
// `fail_after` bytes the next read fails, as a disk with a bad sector would.
class MemorySource final : public platform::ByteSource {
public:
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);

  explicit MemorySource(std::string data, std::size_t chunk = 4096, std::size_t fail_after = kNever)
      : data_(std::move(data)), chunk_(chunk), fail_after_(fail_after) {}

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    if (position_ >= fail_after_) {
      return -1;
    }
    std::size_t limit = std::min({size, chunk_, data_.size() - position_, fail_after_ - position_});
    std::memcpy(buffer, data_.data() + position_, limit);
    position_ += limit;
    return static_cast<std::ptrdiff_t>(limit);
  }

private:
  std::string data_;
  std::size_t chunk_;
  std::size_t fail_after_;
  std::size_t position_ = 0;
};

// Collects what is written; refuses every write after `accept` bytes, like a
// full disk, and can refuse the close.
class MemorySink final : public platform::ByteSink {
public:
  static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

  explicit MemorySink(std::size_t accept = kUnlimited, bool fail_close = false)
      : accept_(accept), fail_close_(fail_close) {}

  bool write(const char* data, std::size_t size) override {
    ++writes_;
    if (size > accept_ - std::min(accept_, data_.size())) {
      return false;
    }
    data_.append(data, size);
    return true;
  }
  bool close() override {
    closed_ = true;
    return !fail_close_;
  }

  const std::string& data() const { return data_; }
  std::size_t writes() const { return writes_; }
  bool closed() const { return closed_; }

private:
  std::string data_;
  std::size_t accept_;
  bool fail_close_;
  std::size_t writes_ = 0;
  bool closed_ = false;
};

} // namespace platform_testing
