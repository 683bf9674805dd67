// The run's clock: stands at zero until the player first moves (walks, turns or jumps),
// then counts whole game steps until a result. Every time of a run the game shows, keeps,
// compares or replays is a count of these steps. Owned by the Scene.
#pragma once

#include <cstdint>
#include <string>

namespace quarn::trial {

// The game runs in steps of exactly this many seconds, whatever the frame rate: gravity,
// the jump and the world's solver are tuned for 60 steps a second.
constexpr uint32_t kStepsPerSecond = 60;
constexpr double kStepTime = 1.0 / kStepsPerSecond;

// The time of a number of steps, seconds: steps / 60, as exact as a double holds it.
double stepSeconds(uint32_t steps);

// A time as the game shows it: whole seconds and tenths, the tenths cut (never rounded)
// from steps / 60 exactly, so 1,500 steps read "25.0" and 1,499 read "24.9".
std::string tenthsText(uint32_t steps);

class RunClock {
public:
    // A new run: back to zero, waiting for the first move.
    void reset();
    // One game step of a run that goes on; playerMoved says whether the player asked for
    // any move in it. The step of the first move counts.
    void step(bool playerMoved);

    uint32_t steps() const { return count; }
    double seconds() const { return stepSeconds(count); }
    bool started() const { return running; }

private:
    uint32_t count = 0;  // steps since the first move, that one included
    bool running = false;
};

}  // namespace quarn::trial
