#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace treelist {

// Text that grows and shrinks at its end, as a walk's relative path does
// once for every directory it enters. Its appends are inline: a string's go
// through a general routine that, on the slowest systems, costs as much as
// the search of an empty directory.
class PathText {
public:
  // Appends `part` and `separator` after it.
  void append(std::string_view part, char separator) {
    std::size_t grown = size_ + part.size() + 1;
    if (grown > capacity_) {
      grow(grown);
    }
    std::memcpy(text_.get() + size_, part.data(), part.size());
    text_[grown - 1] = separator;
    size_ = grown;
  }
  // Back to the first `size` bytes.
  void cut(std::size_t size) { size_ = size; }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {text_.get(), size_}; }

private:
  void grow(std::size_t needed) {
    std::size_t capacity = capacity_ < 64 ? 64 : capacity_;
    while (capacity < needed) {
      capacity *= 2;
    }
    auto text = std::make_unique<char[]>(capacity);
    if (size_ != 0) {
      std::memcpy(text.get(), text_.get(), size_);
    }
    text_ = std::move(text);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

} // namespace treelist
