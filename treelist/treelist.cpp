#include "treelist.h"

#include "walk.h"

#include "platform/decimal.h"

#include <memory>
#include <new>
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

constexpr std::string_view kTooDeep = "*ERROR* Directory tree too deep\n";

const char* message_of(WalkOutcome outcome) {
  switch (outcome) {
  case WalkOutcome::kRootUnreadable:
    return "*ERROR* Search path unreadable\n";
  case WalkOutcome::kPathTooLong:
    return "*ERROR* Path too long\n";
  case WalkOutcome::kTooDeep:
    return kTooDeep.data();
  case WalkOutcome::kComplete:
  case WalkOutcome::kReadFailed:
  case WalkOutcome::kWriteFailed:
    break;
  }
  return "";
}

// The run from the moment the output file is open: everything after it that
// fails removes the file again and closes it, but only while its name still
// leads to the regular file this run created or emptied.
class OutputRun {
public:
  OutputRun(platform::Io& io, const std::string& path, std::unique_ptr<platform::OutputFile> file)
      : io_(io), path_(path), file_(std::move(file)), out_(*file_) {}

  platform::TextWriter& out() { return out_; }
  platform::FileId id() const { return file_->id(); }

  // Deletes and closes the file; gives the exit code of a failed run. The
  // delete comes first, while this run still holds the file's lock, so that
  // it cannot reach the listing of a run that took the file over since.
  int discard() {
    io_.fs.delete_file(path_, file_->id());
    out_.close();
    return 1;
  }

  // Closes the file; a write or close that failed makes the run fail. The
  // last write is made before the close, so that its failure is found while
  // the file is still locked.
  int finish() {
    if (out_.flush() && out_.close()) {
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

// The run from the output file on; a run out of memory anywhere in it ends
// like one out of memory in the walk.
int list_into(platform::Io& io, const std::string& outfile, std::unique_ptr<platform::OutputFile> file, Mode mode,
              const std::string& search_path) {
  const platform::FileId id = file->id();
  try {
    OutputRun output(io, outfile, std::move(file));
    // Resolving never leaves the current directory changed, so every way out
    // below finds the start directory current again.
    platform::DirectoryResolution resolved = io.fs.resolve_directory(search_path);
    if (resolved.failure == platform::OpenFailure::kExhausted) {
      output.discard();
      io.err.write(kTooDeep);
      return 1;
    }
    if (!resolved.path) {
      io.err.write("*ERROR* Search path unknown\n");
      return output.discard();
    }
    std::string search_root = with_separator(*resolved.path, io.fs.separator());

    // The output file's directory must be reachable like the search path; the
    // file itself is then told apart by its identity.
    std::string_view output_directory = directory_of(outfile, io.fs);
    platform::DirectoryResolution reached =
        io.fs.resolve_directory(output_directory.empty() ? std::string(".") : std::string(output_directory));
    if (!reached.path) {
      output.discard();
      io.err.write(reached.failure == platform::OpenFailure::kExhausted ? kTooDeep
                                                                        : "*ERROR* Output file path unknown\n");
      return 1;
    }

    Listing listing{mode, search_root, output.id()};
    WalkResult result = walk(io.fs, listing, output.out());
    if (result.outcome == WalkOutcome::kComplete) {
      return output.finish();
    }
    output.discard();
    if (result.outcome == WalkOutcome::kWriteFailed) {
      output.write_failure();
    } else if (result.outcome == WalkOutcome::kReadFailed) {
      io.err.write("*ERROR* Could not read directory <" + result.directory + ">\n");
    } else {
      io.err.write(message_of(result.outcome));
    }
    return 1;
  } catch (const std::bad_alloc&) {
    io.fs.delete_file(outfile, id);
    io.err.write(kTooDeep);
    return 1;
  }
}

int run_checked(const platform::Arguments& arguments, platform::Io& io) {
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

  // The start directory is reached as "." rather than by its text, which may
  // be too long for the system to take back; the walk then refuses it in its
  // own words. Made before the output file is opened, as nothing between the
  // two may fail.
  const std::string search_path = arguments.size() > 2 ? arguments[2] : std::string(".");
  const std::string& outfile = arguments[1];
  platform::OutputOpening opening = io.fs.open_write(outfile);
  switch (opening.failure) {
  case platform::OpenFailure::kNone:
    break;
  case platform::OpenFailure::kInUse:
    // Another run's listing: left as it is, never deleted.
    io.err.write("*ERROR* Output file in use <" + outfile + ">\n");
    return 1;
  case platform::OpenFailure::kExhausted:
    io.err.write(kTooDeep);
    return 1;
  case platform::OpenFailure::kUnavailable:
  case platform::OpenFailure::kBroken:
    io.err.write(kUsage);
    io.err.write("*ERROR* Could not open output file <" + outfile + ">\n");
    return 1;
  }

  return list_into(io, outfile, std::move(opening.file), mode == 1 ? Mode::kWholeTree : Mode::kRootOnly, search_path);
}

} // namespace

int run(const platform::Arguments& arguments, platform::Io& io) {
  // Before the output file is open there is nothing to delete.
  try {
    return run_checked(arguments, io);
  } catch (const std::bad_alloc&) {
    io.err.write(kTooDeep);
    return 1;
  }
}

} // namespace treelist
