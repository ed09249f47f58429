// Runs one row of a program's rows file and says how it went: exit code 0
// when it holds, 1 when it does not, and 77, which CTest reports as a skip,
// with the reason on standard output, when it does not apply here.
//
//   program_rows --rows FILE --row ID --system posix|windows|dos
//                [--fixtures FOLDER]... [--root-drive X: | --folder-drive X:]
//                [--launcher WORD]... [--time-limit SECONDS] -- PROGRAM
//
// The program is started as LAUNCHER... PROGRAM ARGUMENT... in a new
// temporary folder that holds the row's tree. The system decides how {/}
// is spelled; the drive options how {dir}, the folder, is: the host's path
// as it is, the host's root seen as drive X: (Wine), or the folder itself
// mounted as drive X: (an emulator). For an emulator the launcher is told
// what to mount through its environment: DOS_DRIVE_X, the folder (or
// DOS_IMAGE_X, a FAT image of it, for rows that say `image`), DOS_CURRENT_X,
// the current directory there, and the same for each `drive` of the row.
// The arguments reach it as DOS_TAIL_FILE, a file that holds the command
// tail as DOS is to find it, written by the same rule the Windows runs
// use, instead of as words.
#include "fat_image.h"
#include "row_checks.h"
#include "rows.h"

#include "platform_testing/bytes.h"
#include "test_support/child_process.h"
#include "test_support/temporary_folder.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Today in UTC, the time zone every run is given, as a page header writes
// a date: the day of the month padded with a blank, the month's name.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[16];
  std::strftime(text, sizeof text, "%e-%b-%Y", &utc);
  return text;
}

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
  unsigned time_limit = 20;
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
    } else if (word == "--time-limit") {
      options.time_limit = static_cast<unsigned>(std::stoul(value));
    } else {
      return false;
    }
  }
  return false;
}

// Why the row does not apply here, or empty.
std::string skip_reason(const Row& row, const std::string& system) {
  if (!row.only.empty() && !row.only.contains(system)) {
    std::string systems;
    for (const auto& [name, why] : row.only) {
      systems += (systems.empty() ? "" : ", ") + name;
    }
    return "holds only on " + systems + ": " + row.only.begin()->second;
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

// A path below the run's folder as DOS writes it, from its root.
std::string dos_path(const fs::path& relative) {
  std::string path = "\\" + relative.string();
  for (char& c : path) {
    c = c == '/' ? '\\' : c;
  }
  return path;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s --rows FILE --row ID [--system S] [--fixtures F]... [--root-drive X: | --folder-drive X:]"
                 " [--launcher WORD]... [--time-limit SECONDS] -- PROGRAM\n",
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
  spelling.today = today();
  spelling.fixtures = options.fixtures;
  spelling.keeps_attributes = options.system == "windows";
  spelling.upper_case_names = options.system == "dos";

  Checks checks(spelling);
  if (!checks.build_tree(folder.path(), row->tree)) {
    std::cout << checks.report();
    return 1;
  }
  std::map<std::string, std::optional<std::string>> changes{{"TZ", "UTC"}};
  const platform_testing::TemporaryFolder image_folder("program_row_image_");
  const fs::path image = image_folder / "drive.img";
  if ((row->image || !row->drives.empty()) && options.folder_drive.empty()) {
    std::cout << "FAILED: image and drive lines need a launcher that mounts the folder as a drive (--folder-drive)\n";
    return 1;
  }
  if (!options.folder_drive.empty()) {
    const std::string letter = options.folder_drive.substr(0, 1);
    if (row->image) {
      if (std::string trouble = make_fat_image(folder.path(), row->tree, image); !trouble.empty()) {
        std::cout << "FAILED: cannot make the FAT image\n" << trouble;
        return 1;
      }
      changes["DOS_IMAGE_" + letter] = image.string();
    } else {
      changes["DOS_DRIVE_" + letter] = folder.path().string();
    }
    changes["DOS_CURRENT_" + letter] = dos_path(Checks::host_path(row->start));
    for (const Drive& drive : row->drives) {
      const std::string other(1, drive.letter);
      changes["DOS_DRIVE_" + other] = (folder.path() / Checks::host_path(drive.folder)).string();
      changes["DOS_CURRENT_" + other] = drive.current.empty() ? "\\" : drive.current;
    }
  }
  platform_testing::ChildSetup setup;
  setup.program = options.launcher.empty() ? options.program : options.launcher.front();
  if (!options.launcher.empty()) {
    setup.arguments.assign(options.launcher.begin() + 1, options.launcher.end());
    setup.arguments.push_back(options.program);
  }
  std::vector<std::string> arguments;
  for (const Text& argument : row->arguments) {
    arguments.push_back(checks.bytes(argument));
  }
  const fs::path tail_file = image_folder / "TAIL";
  if (!options.folder_drive.empty()) {
    // The tail follows the program's name on a command line, and so begins
    // with the blank in front of the first argument.
    std::optional<std::string> tail = platform_testing::command_line_for("", arguments);
    if (!tail) {
      std::cout << "FAILED: the arguments cannot be written as a DOS command tail\n";
      return 1;
    }
    std::ofstream(tail_file, std::ios::binary) << *tail;
    changes["DOS_TAIL_FILE"] = tail_file.string();
  } else {
    setup.arguments.insert(setup.arguments.end(), arguments.begin(), arguments.end());
  }
  for (const auto& [name, value] : row->environment) {
    changes[name] = value ? std::optional<std::string>(checks.bytes(*value)) : std::nullopt;
  }
  setup.environment = platform_testing::own_environment_with(changes);
  setup.directory = (folder.path() / Checks::host_path(row->start)).string();
  setup.output_path = row->output_path.value_or("");
  setup.time_limit_seconds = options.time_limit;
  platform_testing::ChildOutcome outcome = platform_testing::run_child(setup);
  if (today() != spelling.today) {
    std::cout << "the run went past midnight, which leaves its day in doubt\n";
    return kSkipped;
  }
  if (row->image) {
    if (std::string trouble = copy_back(image, folder.path()); !trouble.empty()) {
      std::cout << "FAILED: cannot read the FAT image back\n" << trouble;
      return 1;
    }
  }

  checks.outcome(*row, outcome);
  checks.files_after(folder.path(), *row);
  std::cout << checks.report();
  return checks.failed() ? 1 : 0;
}
