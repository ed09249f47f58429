/*
 * Asks DOS for the PSP segment (62h) on every call.
 */
#include "psp.h"

#include "dos_call.h"

namespace platform::dos {

std::uint16_t psp_segment() {
  Registers r;
  r.ax = 0x6200;
  call(r);
  return r.bx;
}

} // namespace platform::dos
