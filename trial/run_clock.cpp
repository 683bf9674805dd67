#include "trial/run_clock.h"

namespace quarn::trial {

void RunClock::reset() {
    elapsed = 0.0f;
    running = false;
}

void RunClock::step(float deltaTime, bool playerMoved) {
    running = running || playerMoved;
    if (running) {
        elapsed += deltaTime;
    }
}

}  // namespace quarn::trial
