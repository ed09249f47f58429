#pragma once

#include <filesystem>
#include <string>

namespace platform_testing {

// Removes `path` and everything below it, whatever it holds: trees too deep
// for a path, and folders their owner may not enter or write, are taken
// apart as well. Errors are ignored; the folder is the test's own.
void remove_tree(const std::filesystem::path& path);

// A new folder in the system's temporary folder, named `prefix` and a random
// number, so that tests run at once, by this build or another, never share one.
std::filesystem::path temporary_folder(const std::string& prefix);

// A temporary folder for as long as the object lives, removed with all it
// holds when it goes.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const std::string& prefix) : path_(temporary_folder(prefix)) {}
  ~TemporaryFolder() { remove_tree(path_); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

private:
  std::filesystem::path path_;
};

} // namespace platform_testing
