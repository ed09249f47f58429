#pragma once

#include "platform/program.h"
#include "platform/screen.h"

namespace scrnsnap {

// The program on the console's screen: the one that SCRNSNAP_SCREEN names,
// else the screen of the controlling terminal or the console on display.
int run(const platform::Arguments& arguments, platform::Io& io);

// The program on a given screen.
int run(const platform::Arguments& arguments, platform::Io& io, platform::ScreenSource& screen);

} // namespace scrnsnap
