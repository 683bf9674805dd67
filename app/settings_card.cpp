/*
 * Runs the settings card, a list of key and button bindings, volumes, switches and the window's
 * size that the player steps through and edits, with each edit made the game's at once.
 * settingsCardTakesKey and settingsCardTakesButton feed keyboard and gamepad events to the card's
 * press methods. takeCardValues then copies the card's values into playerSettings and hands the
 * old ones to applyPlayerSettings, so the window, the frame-rate line and the ghost switch change
 * only when their own values do. The card keeps the values it was opened with, and closing it
 * writes the file only when the values differ from them. A binding is edited in two steps: ENTER
 * puts the card in Waiting, and the next key or button is either taken or refused with a message.
 */
#include "app/settings_card.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/audio.h"
#include "app/render_settings.h"
#include "app/shell.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn {

// The sizes the window line steps through; change() compares them with the window by pixel count,
// in the order listed.
const std::vector<WindowSize> kCardWindowSizes = {
    {800, 600}, {1024, 768}, {1100, 500}, {1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080},
};

SettingsCard settingsCard;

namespace {

const char* onOff(bool on) {
    return on ? "on" : "off";
}

std::string buttonShown(int button) {
    return button == kUnbound ? std::string("-") : buttonFileName(button);
}

// Steps a volume by kVolumeStep and clamps it to 0 to 100 percent, so a step up at 100 stays at
// 100.
void stepVolume(int* volume, int direction) {
    *volume = std::clamp(*volume + direction * kVolumeStep, 0, 100);
}

}  // namespace

// Built afresh on each call: every binding first, in Binding order, then the eight fixed lines.
// chosen indexes into this list, so its count is kBindingCount plus eight. The fixed lines carry
// Binding::Jump only to fill the field.
std::vector<SettingsCard::Line> SettingsCard::entries() {
    std::vector<Line> lines;
    for (int i = 0; i < kBindingCount; ++i) {
        lines.push_back({Entry::Binding, static_cast<Binding>(i)});
    }
    for (Entry entry : {Entry::VolumeAll, Entry::VolumeEffects, Entry::VolumeWind, Entry::Ghost, Entry::FrameRateLine,
                        Entry::WindowSize, Entry::FullScreen, Entry::Defaults}) {
        lines.push_back({entry, Binding::Jump});
    }
    return lines;
}

// Ignored unless the card is closed. values is what the player edits, and opened is the baseline
// close() compares against.
void SettingsCard::open(const PlayerSettings& now) {
    if (current != CardState::Closed) {
        return;
    }
    values = now;
    opened = now;
    chosen = 0;
    message.clear();
    current = CardState::Choosing;
}

// False when the card is already closed. Otherwise it is true only if the values now differ from
// those it opened with, so a change undone by hand counts as none.
bool SettingsCard::close() {
    if (current == CardState::Closed) {
        return false;
    }
    current = CardState::Closed;
    message.clear();
    return values != opened;
}

void SettingsCard::pressUp() {
    if (current == CardState::Choosing) {
        const size_t count = entries().size();
        // Adding count - 1 instead of subtracting one keeps the unsigned index from going below
        // zero: with 20 lines, 0 goes to 19.
        chosen = (chosen + count - 1) % count;
        message.clear();
    }
}

void SettingsCard::pressDown() {
    if (current == CardState::Choosing) {
        chosen = (chosen + 1) % entries().size();
        message.clear();
    }
}

void SettingsCard::pressLeft() {
    if (current == CardState::Choosing) {
        change(-1);
    }
}

void SettingsCard::pressRight() {
    if (current == CardState::Choosing) {
        change(1);
    }
}

// Left and right on a line: volumes step, switches flip whichever way is pressed, and the binding
// and defaults lines ignore it.
void SettingsCard::change(int direction) {
    message.clear();
    switch (entries()[chosen].entry) {
        case Entry::VolumeAll:
            stepVolume(&values.volumeAll, direction);
            break;
        case Entry::VolumeEffects:
            stepVolume(&values.volumeEffects, direction);
            break;
        case Entry::VolumeWind:
            stepVolume(&values.volumeWind, direction);
            break;
        case Entry::Ghost:
            values.ghostShown = !values.ghostShown;
            break;
        case Entry::FrameRateLine:
            values.frameRateLine = !values.frameRateLine;
            break;
        case Entry::FullScreen:
            values.fullScreen = !values.fullScreen;
            break;
        case Entry::WindowSize: {
            // The next listed size larger (or smaller) than the window now, by its pixels.
            const uint64_t area = static_cast<uint64_t>(values.windowWidth) * values.windowHeight;
            // Right takes the first listed size with more pixels, and left takes the last listed
            // size with fewer. A 1000 x 700 window (700,000 px) goes right to 1024 x 768, and 1920
            // x 1080 goes left to 1600 x 900. With no such size the window stays. The areas are
            // taken in 64 bits so the products cannot overflow.
            std::optional<WindowSize> next;
            for (const WindowSize& size : kCardWindowSizes) {
                const uint64_t pixels = static_cast<uint64_t>(size.width) * size.height;
                if (direction > 0 && pixels > area && !next) {
                    next = size;
                } else if (direction < 0 && pixels < area) {
                    next = size;
                }
            }
            if (next) {
                values.windowWidth = next->width;
                values.windowHeight = next->height;
            }
            break;
        }
        case Entry::Binding:
        case Entry::Defaults:
            break;
    }
}

// On a binding line, ENTER starts waiting for a key. On the defaults line it resets every value;
// opened stays, so close() still sees the change. On any other line it acts as a step right.
void SettingsCard::pressEnter() {
    if (current != CardState::Choosing) {
        return;
    }
    const Line line = entries()[chosen];
    if (line.entry == Entry::Binding) {
        current = CardState::Waiting;
        message = std::string("Press the new key or button for ") + bindingTitle(line.binding) +
                  " (BACKSPACE: keep the old one)";
    } else if (line.entry == Entry::Defaults) {
        values = PlayerSettings();
        message = "Every setting is back to its default";
    } else {
        change(1);
    }
}

void SettingsCard::pressCancel() {
    if (current == CardState::Waiting) {
        current = CardState::Choosing;
        message.clear();
    }
}

// The checks run in this order, and the first that applies refuses with a message, leaving the
// card Waiting for another key. A key already held by the same binding passes, so rebinding to the
// current key is allowed. Only success returns to Choosing.
void SettingsCard::pressKey(int key) {
    if (current != CardState::Waiting) {
        return;
    }
    const Binding binding = entries()[chosen].binding;
    const std::optional<Binding> holder = values.bindings.actionOfKey(key);
    if (keyFileName(key).empty()) {
        message = "That key cannot be used";
    } else if (reservedKey(key)) {
        message = keyName(key) + " is one of the game's own switches";
    } else if (key == kSettingsCardKey) {
        message = keyName(key) + " opens this card";
    } else if (watchKey(key)) {
        message = keyName(key) + " watches a kept run";
    } else if (holder && *holder != binding) {
        message = keyName(key) + " is taken by " + bindingTitle(*holder);
    } else {
        values.bindings.keys[static_cast<size_t>(binding)] = key;
        message = std::string(bindingTitle(binding)) + ": " + keyName(key);
        current = CardState::Choosing;
    }
}

// Runs the same checks as pressKey for a gamepad button, written into the buttons table. No button
// cancels, so Waiting ends only with a usable button or with BACKSPACE from the keyboard.
void SettingsCard::pressButton(int button) {
    if (current != CardState::Waiting) {
        return;
    }
    const Binding binding = entries()[chosen].binding;
    const std::optional<Binding> holder = values.bindings.actionOfButton(button);
    if (buttonFileName(button).empty()) {
        message = "That button cannot be used";
    } else if (reservedButton(button)) {
        message = buttonFileName(button) + " shows the help";
    } else if (holder && *holder != binding) {
        message = buttonFileName(button) + " is taken by " + bindingTitle(*holder);
    } else {
        values.bindings.buttons[static_cast<size_t>(binding)] = button;
        message = std::string(bindingTitle(binding)) + ": pad " + buttonFileName(button);
        current = CardState::Choosing;
    }
}

// Rebuilt on each call from entries() and values, for the overlay to draw.
SettingsCardSnapshot SettingsCard::snapshot() const {
    SettingsCardSnapshot shot;
    shot.state = current;
    shot.selected = chosen;
    shot.message = message;
    for (const Line& line : entries()) {
        SettingsCardLine shown;
        switch (line.entry) {
            case Entry::Binding:
                shown.title = bindingTitle(line.binding);
                shown.value = current == CardState::Waiting && entries()[chosen].binding == line.binding &&
                                      entries()[chosen].entry == Entry::Binding
                                  ? "..."
                                  : keyName(values.bindings.key(line.binding)) + "   pad " +
                                        buttonShown(values.bindings.button(line.binding));
                break;
            case Entry::VolumeAll:
                shown = {"Volume", std::to_string(values.volumeAll) + " %"};
                break;
            case Entry::VolumeEffects:
                shown = {"Effects volume", std::to_string(values.volumeEffects) + " %"};
                break;
            case Entry::VolumeWind:
                shown = {"Wind volume", std::to_string(values.volumeWind) + " %"};
                break;
            case Entry::Ghost:
                shown = {"Ghost", onOff(values.ghostShown)};
                break;
            case Entry::FrameRateLine:
                shown = {"Frame-rate line", onOff(values.frameRateLine)};
                break;
            case Entry::WindowSize:
                shown = {"Window", std::to_string(values.windowWidth) + " x " + std::to_string(values.windowHeight)};
                break;
            case Entry::FullScreen:
                shown = {"Full screen", onOff(values.fullScreen)};
                break;
            case Entry::Defaults:
                shown = {"Defaults", ""};
                break;
        }
        shot.lines.push_back(shown);
    }
    return shot;
}

namespace {

// Seconds the card's refusal or change stays on the status line, as a function key's.
constexpr float kCardMessageSeconds = 3.0f;

// After every event: the card's line on the status line, and its values the game's at once.
void takeCardValues() {
    // The message is posted again only when it differs from the status line or that line has
    // expired. Repeated presses therefore do not keep restarting its three seconds.
    const std::string said = settingsCard.snapshot().message;
    if (!said.empty() && (said != statusMessage || statusMessageTime <= 0.0f)) {
        setStatusMessage(said);
        statusMessageTime = kCardMessageSeconds;
    }
    const PlayerSettings& now = settingsCard.settings();
    if (now == playerSettings) {
        return;
    }
    // The old values go along so that applyPlayerSettings acts only on what changed.
    const PlayerSettings before = playerSettings;
    playerSettings = now;
    applyPlayerSettings(&before);
    // A volume that moved is heard at once: a click at the new level.
    const bool louder = now.volumeAll != before.volumeAll || now.volumeEffects != before.volumeEffects ||
                        now.volumeWind != before.volumeWind;
    if (scene::Scene* level = app::scene.get(); level != nullptr && louder) {
        level->events.push_back({scene::GameEventType::Toggle, vec3(0.0f), 0.0f});
    }
}

}  // namespace

// With before null, every part is applied but the window is left as it is. With before given, the
// frame-rate line, the ghost and the window change only when their own values did. Bindings and
// volumes are set on every call.
void applyPlayerSettings(const PlayerSettings* before) {
    const PlayerSettings& now = playerSettings;
    setKeyBindings(now.bindings);
    setVolumes(now.volumeAll, now.volumeEffects, now.volumeWind);
    // F2 and G switch these for a while: a change of another setting leaves them as they are.
    if (before == nullptr || before->frameRateLine != now.frameRateLine) {
        renderSettings.showFrameTime = now.frameRateLine;
    }
    scene::Scene* level = app::scene.get();
    if (level != nullptr && (before == nullptr || before->ghostShown != now.ghostShown)) {
        level->ghost.shown = now.ghostShown;
    }
    const bool resize = before != nullptr && (before->windowWidth != now.windowWidth ||
                                              before->windowHeight != now.windowHeight ||
                                              before->fullScreen != now.fullScreen);
    if (resize && window != nullptr) {
        // The frame loop follows the framebuffer's new size at the next frame's start.
        GLFWmonitor* monitor = playerSettings.fullScreen ? glfwGetPrimaryMonitor() : nullptr;
        const int width = static_cast<int>(playerSettings.windowWidth);
        const int height = static_cast<int>(playerSettings.windowHeight);
        // Going into or out of full screen needs glfwSetWindowMonitor; a window that stays
        // windowed only changes size.
        if (monitor != nullptr || glfwGetWindowMonitor(window) != nullptr) {
            glfwSetWindowMonitor(window, monitor, 0, 0, width, height, GLFW_DONT_CARE);
        } else {
            glfwSetWindowSize(window, width, height);
        }
    }
}

void openSettingsCard() {
    PlayerSettings now = playerSettings;
    // The card starts from the window as it is (a size from the command line included): it is
    // written only when the player changes it.
    now.windowWidth = renderSettings.windowWidth;
    now.windowHeight = renderSettings.windowHeight;
    now.fullScreen = renderSettings.fullscreen;
    // playerSettings takes the same window values, so the first comparison in takeCardValues sees
    // no window change the player never made.
    playerSettings.windowWidth = now.windowWidth;
    playerSettings.windowHeight = now.windowHeight;
    playerSettings.fullScreen = now.fullScreen;
    settingsCard.open(now);
}

void closeSettingsCard() {
    // The file is written only when close() reports that the values changed.
    const PlayerSettings before = settingsCard.openedWith();
    if (settingsCard.close()) {
        keepPlayerSettings(trial::settingsPath(), before, settingsCard.settings());
    }
}

// True when the card used the key. While Waiting, every key is taken: BACKSPACE cancels, and any
// other key is tried as the new binding.
bool settingsCardTakesKey(int key) {
    if (!settingsCard.isOpen()) {
        return false;
    }
    if (settingsCard.state() == CardState::Waiting) {
        if (key == GLFW_KEY_BACKSPACE) {
            settingsCard.pressCancel();
        } else {
            settingsCard.pressKey(key);
        }
        takeCardValues();
        return true;
    }
    switch (key) {
        case GLFW_KEY_UP:
            settingsCard.pressUp();
            break;
        case GLFW_KEY_DOWN:
            settingsCard.pressDown();
            break;
        case GLFW_KEY_LEFT:
            settingsCard.pressLeft();
            break;
        case GLFW_KEY_RIGHT:
            settingsCard.pressRight();
            break;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            settingsCard.pressEnter();
            break;
        // The card's own key and BACKSPACE both close it, writing the file if anything changed.
        case kSettingsCardKey:
        case GLFW_KEY_BACKSPACE:
            closeSettingsCard();
            break;
        // Any other key is swallowed while the card is open. Function keys return false, and
        // takeCardValues is skipped for them.
        default:
            // The function keys still switch the picture's passes under the card.
            return key < GLFW_KEY_F1 || key > GLFW_KEY_F25;
    }
    takeCardValues();
    return true;
}

// Every button is taken while the card is open, and unmapped ones do nothing. In Waiting, any
// button is tried as the new binding.
bool settingsCardTakesButton(int button) {
    if (!settingsCard.isOpen()) {
        return false;
    }
    if (settingsCard.state() == CardState::Waiting) {
        settingsCard.pressButton(button);
    } else {
        switch (button) {
            case GLFW_GAMEPAD_BUTTON_DPAD_UP:
                settingsCard.pressUp();
                break;
            case GLFW_GAMEPAD_BUTTON_DPAD_DOWN:
                settingsCard.pressDown();
                break;
            case GLFW_GAMEPAD_BUTTON_DPAD_LEFT:
                settingsCard.pressLeft();
                break;
            case GLFW_GAMEPAD_BUTTON_DPAD_RIGHT:
                settingsCard.pressRight();
                break;
            case GLFW_GAMEPAD_BUTTON_A:
                settingsCard.pressEnter();
                break;
            case GLFW_GAMEPAD_BUTTON_B:
                closeSettingsCard();
                break;
            default:
                break;
        }
    }
    takeCardValues();
    return true;
}

}  // namespace quarn
