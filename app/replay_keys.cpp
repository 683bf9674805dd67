/*
 * Answers key queries for the six replayed actions from the recorded run, and passes every other
 * key, the mouse buttons and the cursor to the input source it wraps.
 */
#include "app/replay_keys.h"

namespace quarn {

namespace {

constexpr Action kActions[] = {Action::WalkForward, Action::WalkBackward, Action::TurnLeft,
                               Action::TurnRight,   Action::Jump,         Action::ClearResult};

}  // namespace

ReplayKeys::ReplayKeys(const trial::ReplayInput& recorded, InputSource& source)
    : replay(recorded), underneath(source) {}

bool ReplayKeys::keyDown(GLFWwindow* window, int key) {
    for (Action action : kActions) {
        if (actionKey(action) == key) {
            // An action's key reports what the record holds for it, whatever the keyboard holds.
            return replay.held(action);
        }
    }
    return underneath.keyDown(window, key);
}

bool ReplayKeys::mouseButtonDown(GLFWwindow* window, int button) {
    return underneath.mouseButtonDown(window, button);
}

void ReplayKeys::cursorPosition(GLFWwindow* window, double* x, double* y) {
    underneath.cursorPosition(window, x, y);
}

}  // namespace quarn
