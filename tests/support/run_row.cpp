// Runs one row of a program's rows file and says how it went: exit code 0
// when it holds, 1 when it does not, and 77, which CTest reports as a skip,
// with the reason on standard output, when it does not apply here.
//
//   program_rows --rows FILE --row ID --system posix|windows|dos
//                [--fixtures FOLDER]... [--root-drive X: | --folder-drive X:]
//                [--launcher WORD]... -- PROGRAM
//
// The program is started as LAUNCHER... PROGRAM ARGUMENT... in a new
// temporary folder that holds the row's tree. The system decides how {/}
// is spelled; the drive options how {dir}, the folder, is: the host's path
// as it is, the host's root seen as drive X: (Wine), or the folder itself
// mounted as drive X: (an emulator).
#include "row_checks.h"
#include "rows.h"

#include "platform_testing/bytes.h"
#include "platform_testing/child_process.h"
#include "platform_testing/temporary_folder.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace program_rows;

constexpr int kSkipped = 77;

struct Options {
  std::string rows;
  std::string row;
  std::string system = "posix";
  std::vector<fs::path> fixtures;
  std::string root_drive;
  std::string folder_drive;
  std::vector<std::string> launcher;
  std::string program;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--") {
      if (i + 2 != argc) {
        return false;
      }
      options.program = std::filesystem::absolute(argv[i + 1]).string();
      return !options.rows.empty() && !options.row.empty();
    }
    if (i + 1 >= argc) {
      return false;
    }
    std::string value = argv[++i];
    if (word == "--rows") {
      options.rows = value;
    } else if (word == "--row") {
      options.row = value;
    } else if (word == "--system") {
      options.system = value;
    } else if (word == "--fixtures") {
      options.fixtures.emplace_back(value);
    } else if (word == "--root-drive") {
      options.root_drive = value;
    } else if (word == "--folder-drive") {
      options.folder_drive = value;
    } else if (word == "--launcher") {
      options.launcher.push_back(value);
    } else {
      return false;
    }
  }
  return false;
}

// Why the row does not apply here, or empty.
std::string skip_reason(const Row& row, const std::string& system) {
  if (!row.only.empty() && !row.only.contains(system)) {
    return "holds only on " + row.only.begin()->first + ": " + row.only.begin()->second;
  }
  if (auto found = row.skip.find(system); found != row.skip.end()) {
    return found->second;
  }
  for (const std::string& path : row.needs) {
    std::error_code ignored;
    if (!fs::exists(path, ignored)) {
      return "no " + path + " on this machine";
    }
  }
  return {};
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --rows FILE --row ID [--system S] [--fixtures F]... [--root-drive X: | --folder-drive X:]"
                 " [--launcher WORD]... -- PROGRAM\n",
                 argv[0]);
    return 2;
  }
  RowsFile file = read_rows(options.rows);
  if (!file.error.empty()) {
    std::cout << file.error << "\n";
    return 1;
  }
  const Row* row = nullptr;
  for (const Row& candidate : file.rows) {
    if (candidate.id == options.row) {
      row = &candidate;
    }
  }
  if (row == nullptr) {
    std::cout << options.rows << ": no row " << options.row << "\n";
    return 1;
  }
  std::cout << options.rows << ":" << row->line << ": " << row->id << ": " << row->sentence << "\n";
  if (std::string why = skip_reason(*row, options.system); !why.empty()) {
    std::cout << "skipped on " << options.system << ": " << why << "\n";
    return kSkipped;
  }

  platform_testing::TemporaryFolder folder("program_row_");
  Spelling spelling;
  spelling.separator = options.system == "posix" ? "/" : "\\";
  if (!options.folder_drive.empty()) {
    spelling.folder = options.folder_drive;
  } else if (!options.root_drive.empty()) {
    spelling.folder = options.root_drive + folder.path().string();
    for (char& c : spelling.folder) {
      c = c == '/' ? '\\' : c;
    }
  } else {
    spelling.folder = folder.path().string();
  }
  spelling.fixtures = options.fixtures;
  spelling.keeps_attributes = options.system != "posix";

  Checks checks(spelling);
  if (!checks.build_tree(folder.path(), row->tree)) {
    std::cout << checks.report();
    return 1;
  }
  platform_testing::ChildSetup setup;
  setup.program = options.launcher.empty() ? options.program : options.launcher.front();
  if (!options.launcher.empty()) {
    setup.arguments.assign(options.launcher.begin() + 1, options.launcher.end());
    setup.arguments.push_back(options.program);
  }
  for (const Text& argument : row->arguments) {
    setup.arguments.push_back(checks.bytes(argument));
  }
  std::map<std::string, std::optional<std::string>> changes{{"TZ", "UTC"}};
  for (const auto& [name, value] : row->environment) {
    changes[name] = value ? std::optional<std::string>(checks.bytes(*value)) : std::nullopt;
  }
  setup.environment = platform_testing::own_environment_with(changes);
  setup.directory = (folder.path() / Checks::host_path(row->start)).string();
  setup.output_path = row->output_path.value_or("");
  platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);

  checks.outcome(*row, outcome);
  checks.files_after(folder.path(), *row);
  std::cout << checks.report();
  return checks.failed() ? 1 : 0;
}
