#pragma once

// The saved screens of the fixtures, and the blocks scrnsnap writes from
// them as the tests build what they expect.
#include <string>
#include <vector>

namespace scrnsnap_testing {

// A saved screen or an expected output among the fixtures.
inline std::string fixture(const std::string& name) { return std::string(SCRNSNAP_FIXTURES) + "/" + name; }

// A row line of a block: four spaces, the text filled with spaces to `width`, CR LF.
inline std::string row(const std::string& text, std::size_t width) {
  return "    " + text + std::string(width - text.size(), ' ') + "\r\n";
}

// The option numbers of all 24 regions, in order.
inline std::vector<std::string> every_option() {
  std::vector<std::string> options;
  options.reserve(24);
  for (int i = 0; i < 24; ++i) {
    options.push_back(std::to_string(i));
  }
  return options;
}

} // namespace scrnsnap_testing
