/*
 * Maps the run's step count to the recorded actions: after 3 steps it reads actions[3]; at or past
 * the end, none.
 */
#include "trial/replay_input.h"

#include <utility>

namespace quarn::trial {

ReplayInput::ReplayInput(std::vector<ActionSet> recorded, const RunRecording& run)
    : actions(std::move(recorded)), steps(run) {}

ActionSet ReplayInput::actionsNow() const {
    const uint32_t step = steps.stepsRun();
    return step < actions.size() ? actions[step] : 0;
}

}  // namespace quarn::trial
