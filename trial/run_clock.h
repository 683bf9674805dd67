// The run's clock: stands at zero until the player first moves (walks, turns or jumps),
// then counts game steps until a result. Owned by the Scene.
#pragma once

namespace quarn::trial {

// The game runs in steps of exactly this many seconds, whatever the frame rate: gravity,
// the jump and the world's solver are tuned for 60 steps a second.
constexpr double kStepTime = 1.0 / 60.0;

class RunClock {
public:
    // A new run: back to zero, waiting for the first move.
    void reset();
    // One game step of deltaTime seconds in a run that goes on; playerMoved says whether
    // the player asked for any move in it. The step of the first move counts.
    void step(float deltaTime, bool playerMoved);

    float seconds() const { return elapsed; }
    bool started() const { return running; }

private:
    float elapsed = 0.0f;  // seconds
    bool running = false;
};

}  // namespace quarn::trial
