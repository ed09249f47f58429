#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace platform_testing {

// `depth` folders named `name`, one inside the other, below `top`, with the
// empty file bottom.txt at the bottom dated `when`; built by descriptor, as
// the path may outgrow PATH_MAX. False when a step failed.
bool make_chain(const std::filesystem::path& top, int depth, const std::string& name, std::time_t when);

} // namespace platform_testing
