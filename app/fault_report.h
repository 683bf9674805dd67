// The game's last words when a fault stops it (a bad memory access, an illegal instruction,
// an abort): one line on standard error naming the fault, then the call stack as the C
// library can tell it, and the process ends by the same signal as it would have without
// the report, so a shell or a test sees the same status. Installed once, by main.
#pragma once

namespace quarn {

// Installs the report for every fault signal. Does nothing in a sanitizer build, whose own
// reports say more.
void reportFaults();

}  // namespace quarn
