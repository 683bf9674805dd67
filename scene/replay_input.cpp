/*
 * Answers keyboard queries for the game's action keys from a recorded action set for the current
 * step, read from the run's step count, and passes every other key, the mouse and the cursor to
 * the wrapped source.
 */
#include "scene/replay_input.h"

#include <utility>

namespace quarn::scene {

namespace {

constexpr Action kActions[] = {Action::WalkForward, Action::WalkBackward, Action::TurnLeft,
                               Action::TurnRight,   Action::Jump,         Action::ClearResult};

}  // namespace

ReplayInput::ReplayInput(std::vector<ActionSet> recorded, const RunRecording& run, InputSource& source)
    : actions(std::move(recorded)), steps(run), underneath(source) {}

bool ReplayInput::keyDown(GLFWwindow* window, int key) {
    for (Action action : kActions) {
        if (actionKey(action) == key) {
            const uint32_t step = steps.stepsRun();
            // A step count of n reads actions[n]; once n reaches the record's size, every action
            // reads as released.
            return step < actions.size() && (actions[step] & actionBit(action)) != 0;
        }
    }
    return underneath.keyDown(window, key);
}

bool ReplayInput::mouseButtonDown(GLFWwindow* window, int button) {
    return underneath.mouseButtonDown(window, button);
}

void ReplayInput::cursorPosition(GLFWwindow* window, double* x, double* y) {
    underneath.cursorPosition(window, x, y);
}

}  // namespace quarn::scene
