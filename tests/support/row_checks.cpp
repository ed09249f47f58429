/*
 * Turns a row's texts into the bytes its system uses, builds the starting tree on the host, and
 * compares the run's results with the row. build_tree comes before the run, outcome and
 * files_after come after it, and they share one spelling and one report. A mismatch is added to
 * the report and sets a flag that the caller reads at the end, so one run can show several.
 * build_tree, by contrast, gives up at the first entry it cannot make. Listings are cut up by
 * records_of before depth_first_trouble judges their order.
 */
#include "row_checks.h"

#include "platform_testing/bytes.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace program_rows {

namespace fs = std::filesystem;

namespace {

// {/}, {dir} and {today} in `bytes` spelled as given.
std::string substituted(std::string bytes, const Spelling& spelling) {
  for (const auto& [token, value] : {std::pair<std::string, std::string>{"{/}", spelling.separator},
                                     {"{dir}", spelling.folder},
                                     {"{today}", spelling.today}}) {
    // The search goes on behind the inserted value, so a value that contains its own token cannot
    // keep the loop running for ever.
    for (std::size_t at = bytes.find(token); at != std::string::npos; at = bytes.find(token, at + value.size())) {
      bytes.replace(at, token.size(), value);
    }
  }
  return bytes;
}

// `relative` below `folder`, each name matched without regard to case where
// it is not there as written: a DOS emulator writes the names its programs
// make in upper case.
fs::path found_in_any_case(const fs::path& folder, const fs::path& relative) {
  fs::path path = folder;
  for (const fs::path& name : relative) {
    fs::path next = path / name;
    std::error_code error;
    // The link itself is looked at, so a link whose target is missing counts as there and no
    // search by case is made.
    if (!fs::exists(fs::symlink_status(next, error))) {
      auto upper = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        return text;
      };
      // A folder that cannot be opened gives an empty loop, and the name stays as written. Of
      // several names that differ in case alone, the first one the system lists is taken.
      for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (upper(entry.path().filename().string()) == upper(name.string())) {
          next = entry.path();
          break;
        }
      }
    }
    path = next;
  }
  return path;
}

} // namespace

void Checks::fail(const std::string& what, const std::string& detail) {
  failed_ = true;
  report_ << "FAILED: " << what << "\n" << detail;
  if (!detail.empty() && detail.back() != '\n') {
    report_ << "\n";
  }
}

void Checks::expect_bytes(const std::string& what, const std::string& actual, const std::string& expected) {
  std::string difference = platform_testing::byte_difference(actual, expected);
  if (!difference.empty()) {
    fail(what, difference);
  }
}

std::string Checks::bytes(const Text& text) {
  std::string result;
  for (const Text::Piece& piece : text.pieces) {
    if (!piece.fixture) {
      result += piece.bytes;
      continue;
    }
    bool found = false;
    // The fixture folders are tried in the order given, and the first that holds the file wins.
    for (const fs::path& folder : spelling_.fixtures) {
      if (fs::exists(folder / piece.bytes)) {
        result += platform_testing::read_file((folder / piece.bytes).string());
        found = true;
        break;
      }
    }
    // A missing fixture adds nothing to the text but marks the run as failed, so the shortened
    // text cannot lead to a pass.
    if (!found) {
      fail("no fixture " + piece.bytes);
    }
  }
  // Substitution comes after joining, so tokens inside a fixture file are replaced as well.
  return substituted(result, spelling_);
}

fs::path Checks::host_path(const Text& text) {
  std::string result;
  for (const Text::Piece& piece : text.pieces) {
    result += piece.bytes;
  }
  // The default spelling has / as separator and an empty folder and day: a{/}b becomes a/b, while
  // {dir} and {today} vanish. A fixture piece gives its name here, not its file's bytes.
  return substituted(result, Spelling{});
}

bool Checks::build_tree(const fs::path& folder, const std::vector<Entry>& tree) {
  std::error_code error;
  auto trouble = [&](const fs::path& path, const std::string& what) {
    fail("cannot build the tree: " + what + " " + path.string(), error ? error.message() : "");
    return false;
  };
  for (const Entry& entry : tree) {
    fs::path path = folder / host_path(entry.name);
    fs::create_directories(path.parent_path(), error);
    switch (entry.kind) {
    case Entry::Kind::kFile: {
      // A size of 10 gives ten x; a size of 100 gives 64 x and then 36 zero bytes from the resize
      // below. Where a size is set, the entry's content is not used.
      std::string content =
          entry.size ? std::string(std::min<std::uint64_t>(*entry.size, 64), 'x') : bytes(entry.content);
      std::ofstream(path, std::ios::binary) << content;
      if (entry.size && *entry.size > 64) {
        fs::resize_file(path, *entry.size, error); // sparse, so gigabytes cost nothing
      }
      break;
    }
    case Entry::Kind::kDirectory:
      // It is no error when the folder exists already, for instance as the parent of an earlier
      // entry.
      fs::create_directories(path, error);
      break;
    case Entry::Kind::kLink:
      fs::create_symlink(host_path(entry.target), path, error);
      break;
    case Entry::Kind::kFifo:
      if (::mkfifo(path.c_str(), 0600) != 0) {
        return trouble(path, "fifo");
      }
      break;
    }
    if (error || !fs::exists(fs::symlink_status(path))) {
      return trouble(path, "entry");
    }
  }
  // Dates and attributes last: making an entry changes its folder's date.
  for (const Entry& entry : tree) {
    fs::path path = folder / host_path(entry.name);
    if (entry.mtime) {
      // Access and modification time are both set. AT_SYMLINK_NOFOLLOW dates a link itself and not
      // its target, which need not exist.
      timespec times[2] = {{*entry.mtime, 0}, {*entry.mtime, 0}};
      if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return trouble(path, "date of");
      }
    }
    // The emulated systems keep the hidden bit where Wine reads it; a
    // read-only file is one that nobody may write.
    if (entry.hidden && spelling_.keeps_attributes && ::setxattr(path.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0) {
      return trouble(path, "hidden bit of");
    }
    // This has to follow the hidden bit, because setting a user attribute needs write permission
    // on the file.
    if (entry.read_only) {
      fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, error);
    }
  }
  return true;
}

void Checks::outcome(const Row& row, const platform_testing::ChildOutcome& outcome) {
  // Without a started program there is no exit code or output to compare, so this one failure
  // stands alone.
  if (outcome.exit_code == platform_testing::kChildNotStarted) {
    fail("the program was not started", outcome.failure);
    return;
  }
  if (outcome.signal != 0) {
    fail("the program was ended by signal " + std::to_string(outcome.signal) +
         (outcome.timed_out ? " at the time limit" : ""));
  }
  if (outcome.exit_code != row.exit_code) {
    fail("exit code " + std::to_string(outcome.exit_code) + ", expected " + std::to_string(row.exit_code));
  }
  // With an output path, standard output went to that file and is not compared here. Without a
  // stdout line the program must print nothing, and the same holds for standard error.
  if (!row.output_path) {
    expect_bytes("standard output", outcome.out, row.out ? bytes(*row.out) : "");
  }
  expect_bytes("standard error", outcome.err, row.err ? bytes(*row.err) : "");
}

void Checks::files_after(const fs::path& folder, const Row& row) {
  for (const After& after : row.after) {
    fs::path path =
        spelling_.upper_case_names ? found_in_any_case(folder, host_path(after.name)) : folder / host_path(after.name);
    std::string shown = host_path(after.name).string();
    bool exists = fs::exists(fs::symlink_status(path));
    if (after.kind == After::Kind::kAbsent || after.kind == After::Kind::kPresent) {
      if (exists != (after.kind == After::Kind::kPresent)) {
        fail(shown + (exists ? " is there after the run" : " is not there after the run"));
      }
      continue;
    }
    if (!exists) {
      fail(shown + " is not there after the run");
      continue;
    }
    std::string actual = platform_testing::read_file(path.string());
    if (after.kind == After::Kind::kBytes) {
      expect_bytes(shown, actual, bytes(after.expected));
      continue;
    }
    std::string trouble;
    std::vector<std::string> records = records_of(actual, trouble);
    if (after.kind == After::Kind::kRecordCount) {
      // Trouble fails the count too: three whole records and a cut-off fourth do not pass as
      // three.
      if (records.size() != after.count || !trouble.empty()) {
        fail(shown + ": " + std::to_string(records.size()) + " records, expected " + std::to_string(after.count),
             trouble);
      }
      continue;
    }
    if (after.kind == After::Kind::kDepthFirst) {
      trouble += depth_first_trouble(records, spelling_.separator[0]);
      if (!trouble.empty()) {
        fail(shown + ": the order of the records", trouble + platform_testing::hex_rows(actual, 0, actual.size()));
      }
      continue;
    }
    // trouble still holds what splitting the actual listing gave, and the expected text adds to
    // it, so a missing CR LF on either side fails the row.
    std::vector<std::string> expected = records_of(bytes(after.expected), trouble);
    if (!trouble.empty()) {
      fail(shown, trouble);
    }
    // Sorting takes the order out of the comparison but keeps duplicates: b, a equals a, b, while
    // a, a differs from a.
    auto sorted_text = [](std::vector<std::string> list) {
      std::sort(list.begin(), list.end());
      std::string text;
      for (const std::string& record : list) {
        text += record + "\n";
      }
      return text;
    };
    expect_bytes(shown + ": its records, sorted", sorted_text(records), sorted_text(expected));
  }
}

std::vector<std::string> records_of(const std::string& listing, std::string& trouble) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find("\r\n", start);
    // The cut-off rest is not returned as a record: "a\r\nb" gives the one record a and a line of
    // trouble. An empty listing gives neither.
    if (end == std::string::npos) {
      trouble += "the listing does not end with CR LF\n";
      break;
    }
    records.push_back(listing.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

namespace {

// The directory field of a record: between the first pair of quotes.
std::string directory_field(const std::string& record) {
  // The directory starts at index 2, behind one character and the opening quote: x"A/","f" gives
  // A/. A record without the closing "," gives an empty directory.
  std::size_t end = record.find("\",\"", 2);
  return end == std::string::npos ? std::string() : record.substr(2, end - 2);
}

} // namespace

// Directories have to end with the separator: it keeps A/ from passing as an ancestor of AB/, and
// the cut below counts on it.
std::string depth_first_trouble(const std::vector<std::string>& records, char separator) {
  std::string trouble;
  std::vector<std::string> finished;
  std::string current;
  for (const std::string& record : records) {
    std::string directory = directory_field(record);
    if (directory == current) {
      continue;
    }
    // Leaving `current` for `directory`: every directory of `current` that is
    // not an ancestor of `directory` is done for good.
    std::string ancestor = current;
    while (!ancestor.empty() && directory.rfind(ancestor, 0) != 0) {
      finished.push_back(ancestor);
      // The search starts in front of the trailing separator, so A/B/ is cut to A/, and A/ to
      // nothing. Going from A/B/ to C/ thus finishes both A/B/ and A/.
      std::size_t cut = ancestor.find_last_of(separator, ancestor.size() - 2);
      ancestor = cut == std::string::npos ? "" : ancestor.substr(0, cut + 1);
    }
    if (std::find(finished.begin(), finished.end(), directory) != finished.end()) {
      trouble.append("records of ").append(directory).append(" come after the walk had left it\n");
    }
    // Going from A/B/ back to A/ finishes A/B/ but not A/, so the test above lets it pass and this
    // one catches it.
    if (current.rfind(directory, 0) == 0 && directory != current) {
      trouble.append("files of ").append(directory).append(" come after those of its subdirectory ").append(current);
      trouble += '\n';
    }
    current = directory;
  }
  return trouble;
}

} // namespace program_rows
