#include "fat_image.h"

#include "test_support/child_process.h"

#include <cstdlib>
#include <system_error>

namespace program_rows {

namespace fs = std::filesystem;

namespace {

// The program of that name on the PATH or in the system's folders, where
// mkfs.fat lies though a user's PATH may not name them; or the name itself.
std::string on_path(const std::string& name) {
  // The two sbin folders come last, so a program found through the PATH wins. An empty part of the
  // PATH gives just `name`, looked for in the current folder.
  const char* path = std::getenv("PATH");
  std::string folders = std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    end = end == std::string::npos ? folders.size() : end;
    fs::path candidate = fs::path(folders.substr(at, end - at)) / name;
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) {
      return candidate.string();
    }
    at = end + 1;
  }
  return name;
}

// One of the FAT tools; empty, or its complaint. The dates go in and come
// out in UTC, the time zone the emulator reads its host's dates in.
std::string tool(const std::string& program, const std::vector<std::string>& arguments) {
  platform_testing::ChildSetup setup;
  setup.program = on_path(program);
  setup.arguments = arguments;
  setup.environment = platform_testing::own_environment_with({{"TZ", "UTC"}, {"MTOOLS_SKIP_CHECK", "1"}});
  platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);
  if (outcome.exit_code == 0) {
    return {};
  }
  std::string line = program;
  for (const std::string& argument : arguments) {
    line += " " + argument;
  }
  return line + ": exit code " + std::to_string(outcome.exit_code) + "\n" + outcome.failure + outcome.err;
}

// Joins the pieces as they stand: sub/a.txt becomes ::/sub/a.txt, the way mtools names a path
// inside the image given with -i.
std::string image_path(const Text& name) {
  std::string path = "::/";
  for (const Text::Piece& piece : name.pieces) {
    path += piece.bytes;
  }
  return path;
}

} // namespace

std::string make_fat_image(const fs::path& folder, const std::vector<Entry>& tree, const fs::path& image) {
  if (std::string trouble = tool("mkfs.fat", {"-C", "-n", "ROWS", image.string(), "1440"}); !trouble.empty()) {
    return trouble;
  }
  std::vector<std::string> copy = {"-s", "-m", "-i", image.string()};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    copy.push_back(entry.path().string());
  }
  // Four words are the options alone: an empty folder gives mcopy no source, so it is not run.
  if (copy.size() > 4) {
    copy.emplace_back("::/");
    if (std::string trouble = tool("mcopy", copy); !trouble.empty()) {
      return trouble;
    }
  }
  for (const Entry& entry : tree) {
    std::vector<std::string> bits;
    if (entry.hidden) {
      bits.emplace_back("+h");
    }
    if (entry.system) {
      bits.emplace_back("+s");
    }
    if (entry.read_only) {
      bits.emplace_back("+r");
    }
    if (bits.empty()) {
      continue;
    }
    std::vector<std::string> arguments = {"-i", image.string()};
    arguments.insert(arguments.end(), bits.begin(), bits.end());
    arguments.push_back(image_path(entry.name));
    if (std::string trouble = tool("mattrib", arguments); !trouble.empty()) {
      return trouble;
    }
  }
  return {};
}

std::string copy_back(const fs::path& image, const fs::path& folder) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    // Rights are added before removal, since the contents of a write-protected folder could not be
    // deleted otherwise.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(entry.path(), error);
  }
  return tool("mcopy", {"-s", "-m", "-n", "-i", image.string(), "::/*", folder.string() + "/"});
}

} // namespace program_rows
