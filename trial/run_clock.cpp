#include "trial/run_clock.h"

namespace quarn::trial {

double stepSeconds(uint32_t steps) {
    return static_cast<double>(steps) / kStepsPerSecond;
}

std::string tenthsText(uint32_t steps) {
    // Six steps make a tenth: whole tenths by integer division, with no rounding anywhere.
    const uint32_t tenths = steps / (kStepsPerSecond / 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void RunClock::reset() {
    count = 0;
    running = false;
}

void RunClock::step(bool playerMoved) {
    running = running || playerMoved;
    if (running) {
        ++count;
    }
}

}  // namespace quarn::trial
