#include "scrnsnap.h"

#include "capture.h"
#include "messages.h"
#include "regions.h"

#include "platform/decimal.h"
#include "platform/environment.h"

#include <memory>
#include <optional>
#include <string>

namespace scrnsnap {

int run(const platform::Arguments& arguments, platform::Io& io) {
  // An empty setting names nothing, so the console is chosen as without one.
  std::optional<std::string> chosen = platform::environment_value("SCRNSNAP_SCREEN");
  if (chosen && chosen->empty()) {
    chosen.reset();
  }
  std::unique_ptr<platform::ScreenSource> screen = platform::host_screen(std::move(chosen));
  return run(arguments, io, *screen);
}

int run(const platform::Arguments& arguments, platform::Io& io, platform::ScreenSource& screen) {
  // The screen is taken once, before any argument is looked at, and every
  // option reads those cells.
  platform::ScreenFailure failure;
  const platform::ScreenCells* cells = screen.take(failure);

  if (arguments.empty()) {
    io.err.write(usage_text());
    return platform::kExitSuccess;
  }
  // A screen that cannot be read would give blank blocks that look like a
  // real capture; no output at all tells the caller the truth.
  if (cells == nullptr) {
    return platform::fail(io, cannot_read_screen(failure.screen, failure.reason));
  }

  CaptureBuffer buffer;
  for (const std::string& argument : arguments) {
    // A number without a region writes nothing; the other options still count.
    const ScreenRegion* region = find_region(platform::decimal_value(argument));
    if (region == nullptr) {
      continue;
    }
    write_block(*region, *cells, buffer, io.out);
    if (!io.out.ok()) {
      break;
    }
  }
  // A file system may tell only at the close that it could not keep the
  // blocks.
  if (!io.out.close()) {
    return platform::fail(io, kCannotWriteOutput);
  }
  return platform::kExitSuccess;
}

} // namespace scrnsnap
