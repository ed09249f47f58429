#pragma once

#include "platform/file_system.h"

#include <memory>
#include <optional>
#include <string>

namespace platform_testing {

// A file system that refuses every service: the base of fakes that give only
// the few services a test needs, and the file system of a run that needs none.
class NullFileSystem : public platform::FileSystem {
public:
  std::unique_ptr<platform::InputFile> open_read(const std::string& /*path*/) override { return nullptr; }
  std::unique_ptr<platform::OutputFile> open_write(const std::string& /*path*/) override { return nullptr; }
  std::optional<std::string> current_directory() override { return std::nullopt; }
  std::optional<std::string> resolve_directory(const std::string& /*path*/) override { return std::nullopt; }
  bool delete_file(const std::string& /*path*/, const platform::FileId& /*id*/) override { return false; }
  std::unique_ptr<platform::Directory> open_directory(const std::string& /*path*/) override { return nullptr; }
};

} // namespace platform_testing
