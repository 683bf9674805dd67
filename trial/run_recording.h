// What one run did, step by step: the actions the hero acted on and the hero's pose after
// each step, from the run's start to its win. The Ghost owns the recording of the run in
// play; a saved best run is one of these, read back from its file.
#pragma once

#include <cstdint>
#include <vector>

#include "trial/step_actions.h"

namespace quarn::trial {

// How the hero's limbs swing in a pose (as the hero's update poses them).
enum class LimbSwing : uint8_t {
    None = 0,   // along the body: standing, jumping
    Walk = 1,   // hands and legs about the body's x axis, by armSwing and legSwing
    Turn = 2,   // every limb about the body's z axis, by armSwing (the turn's swing)
};

// The hero as drawn after one step: enough to draw it again without its physics.
struct HeroPose {
    float body[12] = {};   // the body's model matrix, columns 0..3, rows x, y, z
    float armSwing = 0.0f; // degrees
    float legSwing = 0.0f; // degrees
    LimbSwing limbs = LimbSwing::None;
};

// A run recorded at the game's step: poses[0] is the start, poses[n] the pose after step n,
// actions[n - 1] what step n acted on.
struct RunRecord {
    std::vector<HeroPose> poses;
    std::vector<ActionSet> actions;
    uint32_t finishStep = 0;      // the step that won; 0 while the run has not
    // The step that lost the run; 0 while it has not. A kept last run ends at its first
    // result: the win (finishStep) or this loss, whichever came first.
    uint32_t lossStep = 0;
    uint32_t clockStartStep = 0;  // the step in which the run's clock started; 0 while it has not
    uint32_t stepCount() const { return static_cast<uint32_t>(actions.size()); }
    // The step the run's first result came in (won or lost); 0 while it has none.
    uint32_t endStep() const { return finishStep > 0 && (lossStep == 0 || finishStep < lossStep) ? finishStep : lossStep; }
    bool lostFirst() const { return lossStep > 0 && (finishStep == 0 || lossStep < finishStep); }
    // The time the run's clock kept, steps: from the step it started in to the winning
    // one, both counted; 0 for a run not won.
    uint32_t keptSteps() const {
        return finishStep > 0 && clockStartStep > 0 && clockStartStep <= finishStep ? finishStep - clockStartStep + 1 : 0;
    }
};

// The longest run kept: ten minutes of steps. A longer run is not recorded further and
// never saved; no fair best run comes near it.
constexpr uint32_t kMaxRecordedSteps = 10 * 60 * 60;

// A wait at the start is kept for this long, which lets the hero and the world come to rest
// (a body at rest sleeps after two seconds); after that a step of the wait in which nothing
// was asked and the hero stood exactly where he stood is counted but not kept, so that a
// wait of any length before the first move leaves the run all of kMaxRecordedSteps.
constexpr uint32_t kKeptWaitSteps = 10 * 60;

class RunRecording {
public:
    // A run starts from the hero's pose at its start.
    void start(const HeroPose& hero);
    // After every game step of the run (the world stepped): what the step acted on and
    // where the hero stands, and whether the run's clock runs (from the player's first move).
    // The first win ends the record; the steps go on being counted. A still step of a long
    // wait before the clock runs is counted, not kept (kKeptWaitSteps).
    void recordStep(ActionSet acted, const HeroPose& hero, bool won, bool clockRunning);
    // The step just recorded lost the run: the first loss is kept with the record.
    void markLoss();

    // Steps since the run started, recorded or not.
    uint32_t stepsRun() const { return steps; }
    // The run won within the steps a record may hold.
    bool complete() const { return record.finishStep > 0; }
    const RunRecord& run() const { return record; }

private:
    RunRecord record;
    uint32_t steps = 0;
    bool full = false;  // past kMaxRecordedSteps: the record stopped short of a finish
};

}  // namespace quarn::trial
