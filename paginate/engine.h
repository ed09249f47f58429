#pragma once

#include "header.h"
#include "platform/text_stream.h"

namespace paginate {

// Writes the whole input as pages: page 1's header before the first byte is
// read, a form feed and the next page's header before the first byte of every
// further page, and one form feed at the end. Stops early only when the output
// has failed, since nothing written after that can arrive.
void paginate_text(platform::TextReader& input, const PageHeader& header, bool numbered, platform::TextWriter& out);

} // namespace paginate
