#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of the process's environment setting `name`, when it is set.
std::optional<std::string> environment_value(const char* name);

} // namespace platform
