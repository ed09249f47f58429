#pragma once

// A row's texts spelled for the system under test, its tree built on the
// host, and the run's outcome and files held against what the row expects.
#include "rows.h"

#include "test_support/child_process.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace program_rows {

struct Spelling {
  std::string separator = "/";
  std::string folder; // the run's folder as the program names it
  std::string today;  // the day the run starts, as a page header writes it (" 3-Jan-2027"), UTC
  std::vector<std::filesystem::path> fixtures;
  bool keeps_attributes = false; // the hidden and read-only bits exist there
  bool upper_case_names = false; // names made there come to the host in upper case (DOS)
};

class Checks {
public:
  explicit Checks(Spelling spelling) : spelling_(std::move(spelling)) {}

  // The bytes of `text` as the program's system spells them.
  std::string bytes(const Text& text);
  // The same, as a path relative to the run's folder on the host.
  static std::filesystem::path host_path(const Text& text);

  bool build_tree(const std::filesystem::path& folder, const std::vector<Entry>& tree);
  void outcome(const Row& row, const platform_testing::ChildOutcome& outcome);
  void files_after(const std::filesystem::path& folder, const Row& row);

  bool failed() const { return failed_; }
  std::string report() const { return report_.str(); }

private:
  void fail(const std::string& what, const std::string& detail = {});
  void expect_bytes(const std::string& what, const std::string& actual, const std::string& expected);

  Spelling spelling_;
  bool failed_ = false;
  std::ostringstream report_;
};

// The records of a listing, CR LF ended, in the order they come; a record
// without its CR LF is reported through `trouble`.
std::vector<std::string> records_of(const std::string& listing, std::string& trouble);
// What is wrong with the order of a listing's records, or empty: a folder's
// own files come first, then each subfolder's whole subtree, and once the
// walk has left a folder it never comes back.
std::string depth_first_trouble(const std::vector<std::string>& records, char separator);

} // namespace program_rows
