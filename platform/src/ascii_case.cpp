/*
 * Builds changed copies and leaves the input alone; capitalized lowers the whole text first, so
 * "rEADME" becomes "Readme".
 */
#include "platform/ascii_case.h"

namespace platform {

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = to_lower(c);
  }
  return result;
}

std::string capitalized(std::string_view text) {
  std::string result = lower(text);
  if (!result.empty()) {
    result[0] = to_upper(result[0]);
  }
  return result;
}

} // namespace platform
