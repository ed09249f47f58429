#pragma once

#include "platform/byte_stream.h"

namespace platform {

// The process's standard streams as byte sinks. Closing one closes the
// process's own stream, and fails when the system reports data lost.
ByteSink& standard_output();
ByteSink& standard_error();

} // namespace platform
