#include "app/gamepad.h"

#include <GLFW/glfw3.h>

#include <optional>
#include <string>

#include "app/keys.h"
#include "app/render_settings.h"
#include "app/settings_card.h"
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
    bool buttons[GamepadState::kButtons] = {};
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
    bool pressed[GamepadState::kButtons] = {};
    for (int button = 0; button < GamepadState::kButtons; ++button) {
        pressed[button] = pad.connected && pad.buttons[button] && !watch.buttons[button];
        watch.buttons[button] = pad.connected && pad.buttons[button];
    }
    watch.connected = pad.connected;
    watch.name = pad.name;

    // The settings card, while it is open, takes every press.
    bool taken = false;
    for (int button = 0; button < GamepadState::kButtons; ++button) {
        if (pressed[button]) {
            taken = settingsCardTakesButton(button) || taken;
        }
    }
    if (taken) {
        return;
    }
    // With the track list open, the D-pad chooses and the new run's button plays the choice.
    if (trackMenu.open) {
        if (pressed[GLFW_GAMEPAD_BUTTON_DPAD_UP]) {
            moveTrackSelection(-1);
        }
        if (pressed[GLFW_GAMEPAD_BUTTON_DPAD_DOWN]) {
            moveTrackSelection(1);
        }
    }
    const int newRun = keyBindings().button(Binding::NewRun);
    if (newRun != kUnbound && pressed[newRun] && trackMenu.open) {
        requestedTrack = selectedTrack();
        closeTrackMenu();
        pressed[newRun] = false;
    }
    if (pressed[GLFW_GAMEPAD_BUTTON_BACK]) {
        renderSettings.showHelp = !renderSettings.showHelp;
    }
    // The once-per-press actions a button holds; walking, turning, jumping and going on are
    // read by the scene's steps.
    for (int button = 0; button < GamepadState::kButtons; ++button) {
        if (pressed[button]) {
            if (const std::optional<Binding> binding = keyBindings().actionOfButton(button)) {
                actOnBinding(*binding);
            }
        }
    }
}

void resetGamepadWatch() {
    watch = GamepadWatch();
}

}  // namespace quarn
