#include "treelist.h"

#include "walk.h"

#include "platform/decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace treelist {

namespace {

constexpr std::string_view kUsage = "\n"
                                    "TREELIST   Ver: 1.3\n"
                                    "Part of the SURVEYOR companion programs project\n"
                                    "Companion program to the Paradox application \"SURVEYOR\"\n"
                                    "Compiled on Jun 18 1992 with a C++20 compiler\n"
                                    "\n"
                                    "Extract all files from given directory and any sub directories\n"
                                    "\n"
                                    "Usage:\tTREELIST  rda_mode  outfile  [pathname]\n"
                                    "\n"
                                    "\trda_mode = 0   Extract filenames from current directory only\n"
                                    "\trda_mode = 1   Extract filenames from subdirectories also\n";

// The directory part of the output file's path: through its last separator,
// or its drive ("D:") where the system has drives; without drives "/" is the
// only separator (a backslash or a colon is part of a name).
std::string_view directory_of(std::string_view path, const platform::FileSystem& fs) {
  if (!fs.has_drives()) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
  }
  std::size_t end = path.find_last_of("\\/");
  if (end == std::string_view::npos) {
    end = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  }
  return end == std::string_view::npos ? std::string_view{} : path.substr(0, end + 1);
}

std::string with_separator(std::string path, char separator) {
  if (path.empty() || path.back() != separator) {
    path += separator;
  }
  return path;
}

const char* message_of(WalkOutcome outcome) {
  switch (outcome) {
  case WalkOutcome::kRootUnreadable:
    return "*ERROR* Search path unreadable\n";
  case WalkOutcome::kPathTooLong:
    return "*ERROR* Path too long\n";
  case WalkOutcome::kTooDeep:
    return "*ERROR* Directory tree too deep\n";
  case WalkOutcome::kComplete:
  case WalkOutcome::kWriteFailed:
    break;
  }
  return "";
}

// The run from the moment the output file is open: everything after it that
// fails closes the file and removes it again, but only while it is still the
// regular file this run created or emptied.
class OutputRun {
public:
  OutputRun(platform::Io& io, const std::string& path, std::unique_ptr<platform::OutputFile> file)
      : io_(io), path_(path), file_(std::move(file)), out_(*file_) {}

  platform::TextWriter& out() { return out_; }
  platform::FileId id() const { return file_->id(); }

  // Closes and deletes the file; gives the exit code of a failed run.
  int discard() {
    out_.close();
    io_.fs.delete_file(path_, file_->id());
    return 1;
  }

  // Closes the file; a write or close that failed makes the run fail.
  int finish() {
    if (out_.close()) {
      return 0;
    }
    discard();
    write_failure();
    return 1;
  }

  void write_failure() { io_.err.write("*ERROR* Could not write output file <" + path_ + ">\n"); }

private:
  platform::Io& io_;
  const std::string& path_;
  std::unique_ptr<platform::OutputFile> file_;
  platform::TextWriter out_;
};

} // namespace

int run(const platform::Arguments& arguments, platform::Io& io) {
  if (arguments.empty()) {
    io.err.write(kUsage);
    return 0;
  }
  if (arguments.size() == 1) {
    io.err.write("*ERROR* Insufficient arguments!\a\n");
    return 1;
  }
  std::int16_t mode = platform::decimal_value(arguments[0]);
  if (mode != 0 && mode != 1) {
    io.err.write("*ERROR* Invalid RDA mode\n");
    return 1;
  }
  std::optional<std::string> start_directory = io.fs.current_directory();
  if (!start_directory) {
    io.err.write("*ERROR* Current directory unknown\n");
    return 1;
  }

  const std::string& outfile = arguments[1];
  auto file = io.fs.open_write(outfile);
  if (file == nullptr) {
    io.err.write(kUsage);
    io.err.write("*ERROR* Could not open output file <" + outfile + ">\n");
    return 1;
  }
  OutputRun output(io, outfile, std::move(file));

  // Resolving never leaves the current directory changed, so every way out
  // below finds the start directory current again. The start directory is
  // reached as "." rather than by its text, which may be too long for the
  // system to take back; the walk then refuses it in its own words.
  const std::string search_path = arguments.size() > 2 ? arguments[2] : std::string(".");
  std::optional<std::string> resolved = io.fs.resolve_directory(search_path);
  if (!resolved) {
    io.err.write("*ERROR* Search path unknown\n");
    return output.discard();
  }
  std::string search_root = with_separator(*resolved, io.fs.separator());

  // The output file's directory must be reachable like the search path; the
  // file itself is then told apart by its identity.
  std::string_view output_directory = directory_of(outfile, io.fs);
  if (!io.fs.resolve_directory(output_directory.empty() ? std::string(".") : std::string(output_directory))) {
    output.discard();
    io.err.write("*ERROR* Output file path unknown\n");
    return 1;
  }

  Listing listing{mode == 1 ? Mode::kWholeTree : Mode::kRootOnly, search_root, output.id()};
  WalkOutcome outcome = walk(io.fs, listing, output.out());
  if (outcome == WalkOutcome::kComplete) {
    return output.finish();
  }
  output.discard();
  if (outcome == WalkOutcome::kWriteFailed) {
    output.write_failure();
  } else {
    io.err.write(message_of(outcome));
  }
  return 1;
}

} // namespace treelist
