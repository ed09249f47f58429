#pragma once

#include "platform/byte_stream.h"

namespace platform {

// The process's standard streams as byte sinks.
ByteSink& standard_output();
ByteSink& standard_error();

} // namespace platform
