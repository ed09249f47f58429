#include "scrnsnap.h"

#include "capture.h"
#include "regions.h"

#include "platform/decimal.h"
#include "platform/environment.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scrnsnap {

namespace {

constexpr std::string_view kUsage = "\n"
                                    "SCRNSNAP  Ver: 1.3\n"
                                    "Part of the SURVEYOR companion programs project\n"
                                    "Companion program to the Paradox application \"SURVEYOR\"\n"
                                    "Compiled on Jun 18 1992 with a C++20 compiler\n"
                                    "\n"
                                    "Get the options for the Graph Definition from the text screen\n"
                                    "\n"
                                    "Usage:  SCRNSNAP opt [opt ...]  [ > output ]\n"
                                    "\n"
                                    "WARNING! Only use this program via the SURVEYOR application\n";

} // namespace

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
  // option reads that one image.
  auto image = std::make_unique<platform::ScreenImage>();
  platform::ScreenFailure failure;
  bool readable = screen.read(*image, failure);

  if (arguments.empty()) {
    io.err.write(kUsage);
    return 0;
  }
  // A screen that cannot be read would give blank blocks that look like a
  // real capture; no output at all tells the caller the truth.
  if (!readable) {
    io.err.write("ERROR! Cannot read the screen " + failure.screen + ": " + failure.reason + "\n");
    return 1;
  }

  CaptureBuffer buffer;
  for (const std::string& argument : arguments) {
    // A number without a region writes nothing; the other options still count.
    const ScreenRegion* region = find_region(platform::decimal_value(argument));
    if (region == nullptr) {
      continue;
    }
    write_block(*region, *image, buffer, io.out);
    if (!io.out.ok()) {
      break;
    }
  }
  if (!io.out.flush()) {
    io.err.write("ERROR! Cannot write output!\n");
    return 1;
  }
  return 0;
}

} // namespace scrnsnap
