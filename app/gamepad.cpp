#include "app/gamepad.h"

#include <GLFW/glfw3.h>

#include <string>

#include "app/render_settings.h"
#include "app/shell.h"
#include "app/track_menu.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn {

namespace {

// Seconds a connection message stays on screen, as long as a function key's.
constexpr float kStatusMessageSeconds = 3.0f;

// What the previous poll saw.
struct GamepadWatch {
    bool connected = false;
    std::string name;
    bool start = false;
    bool back = false;
    bool up = false;    // D-pad
    bool down = false;
};
GamepadWatch watch;

void confirm(const std::string& text) {
    setStatusMessage(text);
    statusMessageTime = kStatusMessageSeconds;
}

}  // namespace

void pollGamepad() {
    const GamepadState pad = input().gamepad();
    if (pad.connected && (!watch.connected || pad.name != watch.name)) {
        confirm("Gamepad connected: " + pad.name);
    } else if (!pad.connected && watch.connected) {
        confirm("Gamepad disconnected");
    }

    // Presses, not holds: a button held over many frames acts once.
    const bool start = pad.connected && pad.buttons[GLFW_GAMEPAD_BUTTON_START];
    const bool back = pad.connected && pad.buttons[GLFW_GAMEPAD_BUTTON_BACK];
    const bool up = pad.connected && pad.buttons[GLFW_GAMEPAD_BUTTON_DPAD_UP];
    const bool down = pad.connected && pad.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN];
    // With the track list open, the D-pad chooses and Start plays the choice.
    if (trackMenu.open) {
        if (up && !watch.up) {
            moveTrackSelection(-1);
        }
        if (down && !watch.down) {
            moveTrackSelection(1);
        }
    }
    if (start && !watch.start && trackMenu.open) {
        requestedTrack = selectedTrack();
        closeTrackMenu();
    } else if (start && !watch.start && app::scene != nullptr) {
        app::scene->startNewRun();
    }
    if (back && !watch.back) {
        renderSettings.showHelp = !renderSettings.showHelp;
    }

    watch.connected = pad.connected;
    watch.name = pad.name;
    watch.start = start;
    watch.back = back;
    watch.up = up;
    watch.down = down;
}

void resetGamepadWatch() {
    watch = GamepadWatch();
}

}  // namespace quarn
