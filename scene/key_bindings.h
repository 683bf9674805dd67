// Which key and which gamepad button hold each of the player's actions: the walk, turn and
// jump keys the input seam reads every step, and the once-per-press keys of the shell. Start-up
// reads them from the settings file and hands them to the input seam (setKeyBindings); the
// settings card changes them there.
//
// The function keys F1-F11, ESC and L are the game's own switches (the picture's passes, the
// quit, the free camera): no action may take them, nor O, which opens the settings card. A key
// or a button holds at most one action.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace quarn {

enum class Binding {
    WalkForward,
    WalkBackward,
    TurnLeft,
    TurnRight,
    Jump,
    ClearResult,
    NewRun,
    Pause,
    Mute,
    Ghost,
    NextTrack,
    TrackList,
    Quality,
};
constexpr int kBindingCount = 13;

// No key or no button holds the action.
constexpr int kUnbound = -1;

struct KeyBindings {
    std::array<int, kBindingCount> keys{};     // GLFW key codes
    std::array<int, kBindingCount> buttons{};  // GLFW gamepad button codes, or kUnbound

    // The keys the game has always had: the arrows, SPACE, R, ENTER, P, M, G, N, TAB, F12; the
    // D-pad, the south (A) and east (B) buttons and Start on a gamepad.
    static KeyBindings defaults();

    int key(Binding binding) const { return keys[static_cast<size_t>(binding)]; }
    int button(Binding binding) const { return buttons[static_cast<size_t>(binding)]; }
    // The action the key (or button) holds; nullopt for none.
    std::optional<Binding> actionOfKey(int key) const;
    std::optional<Binding> actionOfButton(int button) const;

    bool operator==(const KeyBindings& other) const { return keys == other.keys && buttons == other.buttons; }
    bool operator!=(const KeyBindings& other) const { return !(*this == other); }
};

// The action's words on the settings card ("Walk forwards").
const char* bindingTitle(Binding binding);
// The action's part of its settings' names ("walk_forward": key.walk_forward, pad.walk_forward).
const char* bindingName(Binding binding);
std::optional<Binding> bindingNamed(const std::string& name);

// F1-F11, ESC or L: a key no action may take.
bool reservedKey(int key);
// O: the pause card's key for the settings card, which no action may take either (a pause on
// O could never be left).
constexpr int kSettingsCardKey = 79;  // GLFW_KEY_O
// V and B: on a result card and in the track list they watch a kept run, which no action may
// take either (a jump on V would watch the run it just lost).
constexpr int kWatchLastRunKey = 86;  // GLFW_KEY_V
constexpr int kWatchBestRunKey = 66;  // GLFW_KEY_B
inline bool watchKey(int key) { return key == kWatchLastRunKey || key == kWatchBestRunKey; }
// BACK (Select): the gamepad's help button, which no action may take.
bool reservedButton(int button);
// The key's name in the settings file, the same on every keyboard layout ("J", "SPACE",
// "LEFT", "KP_ENTER"); empty for a key the game does not name.
std::string keyFileName(int key);
std::optional<int> keyFromFileName(const std::string& name);
// The button's name in the settings file and on screen ("A", "DPAD_UP", "START").
std::string buttonFileName(int button);
std::optional<int> buttonFromFileName(const std::string& name);
// The key as the player reads it: GLFW's name for it on this keyboard, upper-cased, or the
// file's name for the keys GLFW does not name ("LEFT", "SPACE").
std::string keyName(int key);

}  // namespace quarn
