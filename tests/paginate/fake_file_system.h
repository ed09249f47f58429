/*
 * Stands in for the disk with a map from path to contents: add() fills it, and open_read() then
 * wraps the entry it finds in a MemoryFile that serves the bytes and the date.
 */
#pragma once

#include "platform/file_system.h"
#include "platform_testing/memory_stream.h"
#include "platform_testing/null_file_system.h"

#include <map>
#include <memory>
#include <string>

namespace paginate_testing {

// Files held in memory, each with its date and the point at which reading
// it fails; every other service is refused.
class FakeFileSystem final : public platform_testing::NullFileSystem {
public:
  struct File {
    std::string data;
    platform::DosDate date;
    std::size_t fail_after = platform_testing::MemorySource::kNever;
  };

  // Adding a path again replaces its earlier entry.
  void add(const std::string& path, File file) { files_[path] = std::move(file); }

  // The path must match the added one exactly, letter case included; an unknown path gives a null
  // pointer, which callers must test for. Each call builds a new MemoryFile with a source of its
  // own.
  std::unique_ptr<platform::InputFile> open_read(const std::string& path) override {
    auto found = files_.find(path);
    if (found == files_.end()) {
      return nullptr;
    }
    return std::make_unique<MemoryFile>(found->second);
  }

private:
  class MemoryFile final : public platform::InputFile {
  public:
    explicit MemoryFile(const File& file) : source_(file.data, 4096, file.fail_after), date_(file.date) {}
    std::ptrdiff_t read(char* buffer, std::size_t size) override { return source_.read(buffer, size); }
    platform::DosDate date() const override { return date_; }

  private:
    platform_testing::MemorySource source_;
    platform::DosDate date_;
  };

  std::map<std::string, File> files_;
};

} // namespace paginate_testing
