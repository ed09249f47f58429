#include "treelist.h"

#include "messages.h"
#include "walk.h"

#include "platform/cleanup.h"
#include "platform/decimal.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace treelist {

namespace {

// The directory part of the output file's path: its drive and directory, as
// the file system reads them.
std::string_view directory_of(std::string_view path, const platform::FileSystem& fs) {
  platform::PathSplit split = platform::split_directory(path, fs.style());
  return path.substr(0, split.drive.size() + split.directory.size());
}

std::string with_separator(std::string path, char separator) {
  if (path.empty() || path.back() != separator) {
    path += separator;
  }
  return path;
}

// The message of a walk that did not complete.
std::string message_of(const WalkResult& result, std::string_view outfile) {
  switch (result.outcome) {
  case WalkOutcome::kRootUnreadable:
    return std::string(kSearchPathUnreadable);
  case WalkOutcome::kPathTooLong:
    return std::string(kTooLongPath);
  case WalkOutcome::kTooDeep:
    return std::string(kTreeTooDeep);
  case WalkOutcome::kReadFailed:
    return could_not_read_directory(result.directory);
  case WalkOutcome::kWriteFailed:
    return could_not_write_output(outfile);
  case WalkOutcome::kComplete:
    break;
  }
  return {};
}

// The run from the moment the output file is open. Every way out of it
// before it completes, an error here, memory that runs out or a signal,
// discards the file through the one cleanup service while the file is still
// open and locked; only then is it closed.
class OutputRun {
public:
  OutputRun(platform::Io& io, const std::string& path, std::unique_ptr<platform::OutputFile> file)
      : io_(io), path_(path), file_(std::move(file)), out_(*file_) {}
  ~OutputRun() { platform::disarm_cleanup(); }
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;

  platform::TextWriter& out() { return out_; }
  platform::FileId id() const { return file_->id(); }

  // Discards and closes the file, then fails with `message`.
  int discard_and_fail(std::string_view message) {
    discard();
    return platform::fail(io_, message);
  }
  // Fails with `message`, then discards and closes the file.
  int fail_and_discard(std::string_view message) {
    platform::fail(io_, message);
    discard();
    return platform::kExitFailure;
  }

  // Closes the file; a write or close that failed makes the run fail. The
  // last write is made before the close, so that its failure is found while
  // the file is still locked, and a close that fails keeps the lock for the
  // discard.
  int finish() {
    if (out_.flush() && out_.close()) {
      platform::disarm_cleanup();
      return platform::kExitSuccess;
    }
    return discard_and_fail(could_not_write_output(path_));
  }

private:
  // The discard comes first, while this run still holds the file's lock, so
  // that it cannot reach the listing of a run that took the file over since;
  // the bytes still buffered are refused by the discarded file.
  void discard() {
    platform::run_cleanup();
    out_.close();
  }

  platform::Io& io_;
  const std::string& path_;
  std::unique_ptr<platform::OutputFile> file_;
  platform::TextWriter out_;
};

// The run from the output file on.
int list_into(OutputRun& output, platform::Io& io, const std::string& outfile, Mode mode,
              const std::string& search_path) {
  // Resolving never leaves the current directory changed, so every way out
  // below finds the start directory current again.
  platform::DirectoryResolution resolved = io.fs.resolve_directory(search_path);
  if (resolved.failure == platform::OpenFailure::kExhausted) {
    return output.discard_and_fail(kTreeTooDeep);
  }
  if (!resolved.path) {
    // The one failure whose message comes before the delete, as callers have always seen it.
    return output.fail_and_discard(kSearchPathUnknown);
  }
  std::string search_root = with_separator(*resolved.path, io.fs.style().separator);

  // The output file's directory must be reachable like the search path; the
  // file itself is then told apart by its identity.
  std::string_view output_directory = directory_of(outfile, io.fs);
  {
    // The directory it hands back open is not read, and is closed at once.
    platform::DirectoryResolution reached =
        io.fs.resolve_directory(output_directory.empty() ? std::string(".") : std::string(output_directory));
    if (!reached.path) {
      return output.discard_and_fail(reached.failure == platform::OpenFailure::kExhausted ? kTreeTooDeep
                                                                                          : kOutputPathUnknown);
    }
  }

  Listing listing{mode, search_root, output.id()};
  WalkResult result = walk(std::move(resolved.opened), listing, io.fs.style(), output.out());
  if (result.outcome == WalkOutcome::kComplete) {
    return output.finish();
  }
  return output.discard_and_fail(message_of(result, outfile));
}

} // namespace

int run(const platform::Arguments& arguments, platform::Io& io) {
  if (arguments.empty()) {
    io.err.write(usage_text());
    return platform::kExitSuccess;
  }
  if (arguments.size() == 1) {
    return platform::fail(io, kInsufficientArguments);
  }
  std::int16_t mode = platform::decimal_value(arguments[0]);
  if (mode != 0 && mode != 1) {
    return platform::fail(io, kInvalidMode);
  }
  std::optional<std::string> start_directory = io.fs.current_directory();
  if (!start_directory) {
    return platform::fail(io, kCurrentDirectoryUnknown);
  }

  // The start directory is reached as "." rather than by its text, which may
  // be too long for the system to take back; the walk then refuses it in its
  // own words. Made before the output file is opened, as nothing between the
  // two may fail.
  const std::string search_path = arguments.size() > 2 ? arguments[2] : std::string(".");
  const std::string& outfile = arguments[1];
  platform::OutputOpening opening;
  {
    // A signal that comes while the file is made, locked and emptied is
    // taken once the output is armed, and discards it. The cleanup is
    // armed before anything else is asked of the run, the writer's buffer
    // included.
    platform::EndingSignalsHeld held;
    opening = io.fs.open_write(outfile);
    if (opening.file != nullptr) {
      platform::arm_cleanup(*opening.file);
    }
  }
  switch (opening.failure) {
  case platform::OpenFailure::kNone:
    break;
  case platform::OpenFailure::kInUse:
    // Another run's listing: left as it is, never deleted.
    return platform::fail(io, output_in_use(outfile));
  case platform::OpenFailure::kExhausted:
    return platform::fail(io, kTreeTooDeep);
  case platform::OpenFailure::kUnavailable:
  case platform::OpenFailure::kBroken:
    io.err.write(usage_text());
    return platform::fail(io, could_not_open_output(outfile));
  }

  OutputRun output(io, outfile, std::move(opening.file));
  return list_into(output, io, outfile, mode == 1 ? Mode::kWholeTree : Mode::kRootOnly, search_path);
}

} // namespace treelist
