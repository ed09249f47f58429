#include "object_codes.h"

namespace paginate {

std::string_view type_word(int code) {
  static constexpr std::string_view kWords[] = {
      "Table", "Form", "Report", "Script", "Library", "Graph", "", "Other paradox", "Other file", "",
  };
  if (!is_valid_object_code(code)) {
    return {};
  }
  int index = code > 10 ? code - 11 : code - 1;
  return kWords[index];
}

} // namespace paginate
