// The settings card, opened from the pause card: the keys and gamepad buttons of every
// action, the volumes, the ghost, the frame-rate line and the window, one entry a line. The
// shell owns the one card; the key callback and the gamepad's poll hand it their presses, the
// overlay draws its snapshot. Every change takes effect at once; what changed is written to
// the settings file when the card closes.
//
// States, and what leaves each:
//   Closed    open (O on the pause card) -> Choosing, the first entry chosen.
//   Choosing  UP and DOWN (the D-pad) choose an entry; LEFT and RIGHT change its value (a
//             volume by 10 %, a switch, the window's size); ENTER (the south button) on an
//             action's entry -> Waiting, on "Defaults" every setting goes back to its
//             default. close (O or BACKSPACE, the east button, or the pause ending) -> Closed.
//   Waiting   the next key (or gamepad button) becomes the action's -> Choosing; one that
//             another action holds, or one of the game's own switches (F1-F11, ESC, L; the
//             pad's BACK), is refused with a line saying why and the card keeps waiting.
//             BACKSPACE -> Choosing, nothing changed. ESC still quits the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/player_settings.h"

namespace quarn {

enum class CardState { Closed, Choosing, Waiting };

// A line of the card: what it sets and its value now.
struct SettingsCardLine {
    std::string title;
    std::string value;
};

// What the overlay draws of the card.
struct SettingsCardSnapshot {
    CardState state = CardState::Closed;
    std::vector<SettingsCardLine> lines;
    size_t selected = 0;
    std::string message;  // the last refusal or change; empty: none
};

// The window sizes LEFT and RIGHT step through, smallest first.
struct WindowSize {
    uint32_t width = 0;   // pixels
    uint32_t height = 0;  // pixels
};
extern const std::vector<WindowSize> kCardWindowSizes;

class SettingsCard {
public:
    void open(const PlayerSettings& now);
    // True when a setting differs from when the card opened.
    bool close();

    void pressUp();
    void pressDown();
    void pressLeft();
    void pressRight();
    void pressEnter();
    // BACKSPACE: stops waiting for a key.
    void pressCancel();
    // While waiting: the key (a GLFW key code) or gamepad button pressed.
    void pressKey(int key);
    void pressButton(int button);

    CardState state() const { return current; }
    bool isOpen() const { return current != CardState::Closed; }
    const PlayerSettings& settings() const { return values; }
    const PlayerSettings& openedWith() const { return opened; }
    size_t selected() const { return chosen; }
    SettingsCardSnapshot snapshot() const;

private:
    enum class Entry { Binding, VolumeAll, VolumeEffects, VolumeWind, Ghost, FrameRateLine, WindowSize, FullScreen, Defaults };
    struct Line {
        Entry entry;
        Binding binding;
    };
    static std::vector<Line> entries();
    void change(int direction);

    CardState current = CardState::Closed;
    PlayerSettings values;
    PlayerSettings opened;
    size_t chosen = 0;
    std::string message;
};

// The shell's one card, and its glue to the game.
extern SettingsCard settingsCard;
// O on the pause card.
void openSettingsCard();
// Writes what changed; the card closes.
void closeSettingsCard();
// The key callback's press: true when the card took it.
bool settingsCardTakesKey(int key);
// The gamepad's press of a button (a GLFW gamepad button code): true when the card took it.
bool settingsCardTakesButton(int button);
// Makes playerSettings act: the keys on the input seam and the volumes; the ghost, the
// frame-rate line and the window where they differ from before (null: at start-up, where the
// window was made at its size and everything else is set).
void applyPlayerSettings(const PlayerSettings* before);

}  // namespace quarn
