// A recorded run played back through the input seam: for each game step the actions the
// record holds for it, whatever the keyboard or a gamepad say. Keys that are not actions
// (ESC, the camera's) come from the source underneath. Owned by whoever installs it.
#pragma once

#include <vector>

#include "scene/input.h"
#include "scene/run_recording.h"

namespace quarn::scene {

class ReplayInput : public InputSource {
public:
    // actions[n]: what step n + 1 of the run acts on; steps tells how many steps the run
    // in play has taken. After the record's last step no action is held.
    ReplayInput(std::vector<ActionSet> actions, const RunRecording& steps, InputSource& underneath);

    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;
    // The recorded run is all the player there is.
    GamepadState gamepad() override { return GamepadState(); }

private:
    std::vector<ActionSet> actions;
    const RunRecording& steps;
    InputSource& underneath;
};

}  // namespace quarn::scene
