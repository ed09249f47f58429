// Linux side of environment.h: the environment lookup, with the C library's getenv only.
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

} // namespace platform
