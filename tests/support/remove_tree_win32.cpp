#include "test_support/temporary_folder.h"

namespace platform_testing {

// Read-only files are made writable first: the system refuses to delete them.
void remove_tree(const std::filesystem::path& path) {
  std::error_code ignored;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::filesystem::remove_all(path, ignored);
}

} // namespace platform_testing
