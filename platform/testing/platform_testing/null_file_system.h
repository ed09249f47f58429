#pragma once

#include "platform/file_system.h"

#include <memory>
#include <optional>
#include <string>

namespace platform_testing {

// A file system that refuses every service: the base of fakes that give only
// the few services a test needs, and the file system of a run that needs none.
// Its paths are POSIX paths without limits.
class NullFileSystem : public platform::FileSystem {
public:
  platform::PathStyle style() const override { return platform::kPosixPathStyle; }
  std::unique_ptr<platform::InputFile> open_read(const std::string& /*path*/) override { return nullptr; }
  std::optional<platform::FileId> standard_output_file() override { return std::nullopt; }
  platform::OutputOpening open_write(const std::string& /*path*/) override {
    return {nullptr, platform::OpenFailure::kUnavailable};
  }
  std::optional<std::string> current_directory() override { return std::nullopt; }
  platform::DirectoryResolution resolve_directory(const std::string& /*path*/) override {
    return {std::nullopt, platform::OpenFailure::kUnavailable, {}};
  }
  platform::DirectoryOpening open_directory(const std::string& /*path*/) override {
    return {nullptr, platform::OpenFailure::kUnavailable};
  }
};

} // namespace platform_testing
