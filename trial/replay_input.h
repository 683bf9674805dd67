// A recorded run played back: for each game step of the run in play, the actions the
// record holds for it. What feeds them to the game as keys belongs to the game's input
// seam; this knows only steps. Owned by whoever plays the replay.
#pragma once

#include <vector>

#include "trial/run_recording.h"

namespace quarn::trial {

class ReplayInput {
public:
    // actions[n]: what step n + 1 of the run acts on; steps tells how many steps the run
    // in play has taken. After the record's last step no action is held.
    ReplayInput(std::vector<ActionSet> actions, const RunRecording& steps);

    // What the step about to be run acts on.
    ActionSet actionsNow() const;
    bool held(Action action) const { return (actionsNow() & actionBit(action)) != 0; }

private:
    std::vector<ActionSet> actions;
    const RunRecording& steps;
};

}  // namespace quarn::trial
