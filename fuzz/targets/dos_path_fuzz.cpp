// Split path and merge path on arbitrary text, in the old style with and without its cuts.
#include "fuzz_check.h"
#include "fuzz_input.h"

#include "platform/dos_path.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using platform::PathParts;
using platform::PathStyle;

bool has_wildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }
bool has_separator(std::string_view text) { return text.find_first_of("\\/") != std::string_view::npos; }
bool ends_in_separator(std::string_view text) {
  return !text.empty() && platform::separates(platform::kDosNameStyle, text.back());
}

std::string_view skip_leading_spaces(std::string_view path) {
  std::size_t start = path.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view{} : path.substr(start);
}

// The flags say exactly which parts are there, and nothing else.
void check_flags(const PathParts& parts) {
  unsigned expected = 0;
  if (has_wildcard(parts.name) || has_wildcard(parts.extension)) {
    expected |= platform::kPathWildcards;
  }
  if (!parts.extension.empty()) {
    expected |= platform::kPathExtension;
  }
  if (!parts.name.empty()) {
    expected |= platform::kPathName;
  }
  if (!parts.directory.empty()) {
    expected |= platform::kPathDirectory;
  }
  if (!parts.drive.empty()) {
    expected |= platform::kPathDrive;
  }
  FUZZ_CHECK(parts.flags == expected);
}

// Each part has its own shape and stays within its limit; together they are
// no longer than the text they came from.
void check_shape(const PathParts& parts, std::string_view path, const PathStyle& style) {
  FUZZ_CHECK(parts.drive.empty() || (parts.drive.size() == 2 && parts.drive[1] == ':'));
  FUZZ_CHECK(parts.directory.size() <= style.limits.directory);
  FUZZ_CHECK(parts.name.size() <= style.limits.name);
  FUZZ_CHECK(parts.extension.size() <= style.limits.extension);
  FUZZ_CHECK(parts.extension.empty() || parts.extension[0] == '.');
  FUZZ_CHECK(parts.extension.find('.', 1) == std::string::npos);
  FUZZ_CHECK(!has_separator(parts.name) && !has_separator(parts.extension));
  std::size_t total = parts.drive.size() + parts.directory.size() + parts.name.size() + parts.extension.size();
  FUZZ_CHECK(total <= skip_leading_spaces(path).size());
  FUZZ_CHECK(total <= style.limits.path);
  // The drive and then the directory are the text's beginning, as far as they
  // go; with nothing cut from the directory the name follows it, and there is
  // an extension exactly when a dot does.
  std::string_view rest = skip_leading_spaces(path);
  FUZZ_CHECK(rest.substr(0, parts.drive.size()) == parts.drive);
  rest.remove_prefix(parts.drive.size());
  FUZZ_CHECK(rest.substr(0, parts.directory.size()) == parts.directory);
  if (style.limits.path == platform::kNoLimit) {
    rest.remove_prefix(parts.directory.size());
    FUZZ_CHECK(rest.substr(0, parts.name.size()) == parts.name);
    FUZZ_CHECK(parts.extension.empty() == (rest.find('.') == std::string_view::npos));
  }
}

// The texts that merge gives back from their split, told from the text
// alone: nothing cut (the whole, the directory, the name or the extension),
// and no final "." or "..", which split makes the directory's end and merge
// then closes with a separator. Leading spaces are skipped by the split.
bool well_formed(std::string_view path, const PathStyle& style) {
  std::string_view text = skip_leading_spaces(path);
  if (text.size() > style.limits.path) {
    return false;
  }
  if (text.size() >= 2 && text[1] == ':') {
    text.remove_prefix(2);
  }
  std::size_t last_separator = text.find_last_of("\\/");
  std::size_t directory = last_separator == std::string_view::npos ? 0 : last_separator + 1;
  std::string_view file = text.substr(directory);
  if (directory > style.limits.directory || file == "." || file == "..") {
    return false;
  }
  std::size_t dot = std::min(file.rfind('.'), file.size());
  return dot <= style.limits.name && file.size() - dot <= style.limits.extension;
}

void check_split(std::string_view path, const PathStyle& style, char separator) {
  PathParts parts = platform::split_path(path, style);
  check_flags(parts);
  check_shape(parts, path, style);

  std::string merged = platform::merge_path(parts, separator);
  // Only one way: a cut that merge mends with its separator can give the
  // text back too, as a directory of 66 characters cut to 65 does.
  FUZZ_CHECK(!well_formed(path, style) || merged == skip_leading_spaces(path));

  // A second split of the merged path finds the same parts; a directory that
  // ended in "." or ".." now ends in the separator merge gave it.
  if (style.limits.path == platform::kNoLimit) {
    PathParts again = platform::split_path(merged, style);
    std::string directory = parts.directory;
    if (!directory.empty() && !ends_in_separator(directory)) {
      directory += separator;
    }
    FUZZ_CHECK(again.drive == parts.drive);
    FUZZ_CHECK(again.directory == directory);
    FUZZ_CHECK(again.name == parts.name);
    FUZZ_CHECK(again.extension == parts.extension);
  }
}

// The old limits give the parts of the first 80 characters, with the
// directory cut at 65: the same split, only shorter.
void check_limits_only_cut(std::string_view path) {
  std::string_view text = skip_leading_spaces(path);
  PathParts dos = platform::split_path(path, platform::kDosPathStyle);
  PathParts host = platform::split_path(text.substr(0, platform::kDosPathLimits.path), platform::kDosNameStyle);
  FUZZ_CHECK(dos.drive == host.drive);
  FUZZ_CHECK(dos.directory == host.directory.substr(0, platform::kDosPathLimits.directory));
  FUZZ_CHECK(dos.name == host.name);
  FUZZ_CHECK(dos.extension == host.extension);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  char separator = input.flag() ? '\\' : '/';
  std::string path = input.rest();
  check_split(path, platform::kDosNameStyle, separator);
  check_split(path, platform::kDosPathStyle, separator);
  check_limits_only_cut(path);
  return 0;
}
