// A replay's actions fed to the game as the keys that hold them, through the input seam:
// whatever the keyboard or a gamepad say, each step acts on what the record holds for it.
// Keys that are not actions (ESC, the camera's) come from the source underneath. Owned by
// whoever installs it.
#pragma once

#include "scene/input.h"
#include "trial/replay_input.h"

namespace quarn {

class ReplayKeys : public InputSource {
public:
    ReplayKeys(const trial::ReplayInput& replay, InputSource& underneath);

    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;
    // The recorded run is all the player there is.
    GamepadState gamepad() override { return GamepadState(); }

private:
    const trial::ReplayInput& replay;
    InputSource& underneath;
};

}  // namespace quarn
