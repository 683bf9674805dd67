// The player's own settings beside the quality: the keys and the gamepad's buttons of every
// action, the volumes, the ghost, the frame-rate line at start, and the window. Start-up reads
// them once from the settings file; the settings card changes them and keeps what changed.
//
// Their lines in the settings file ("name = value"; see trial/settings_file.h):
//   key.jump = SPACE            one per action (key.walk_forward, ...), the keys' file names
//   pad.jump = A                one per action; "NONE" for no button
//   volume.all = 100            and volume.effects, volume.wind: 0 to 100 in steps of 10
//   ghost = on                  on or off
//   frame_rate_line = on        on or off: the frame-rate line shown at start
//   window.width = 800          pixels, and window.height
//   window.full_screen = off    on or off
// A line whose value is not one of these, a key the game keeps for its own switches (F1-F11,
// ESC, L) or O (the settings card's), a key or button another action's line took first, or a name of this family the
// game does not know, is named in one line on standard error with the file and its line
// number; only that setting takes its default. Nothing is written until the player changes
// a setting.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/key_bindings.h"
#include "trial/settings_file.h"

namespace quarn {

// A volume's steps: LEFT and RIGHT on the card move it by this much.
constexpr int kVolumeStep = 10;  // percent

struct PlayerSettings {
    KeyBindings bindings = KeyBindings::defaults();
    int volumeAll = 100;      // percent
    int volumeEffects = 100;  // percent: the steps, jumps, landings, crashes, clicks
    int volumeWind = 100;     // percent
    bool ghostShown = true;
    bool frameRateLine = true;
    uint32_t windowWidth = 800;   // pixels
    uint32_t windowHeight = 600;  // pixels
    bool fullScreen = false;

    // Every setting's line as the file writes it, in a fixed order.
    std::vector<std::pair<std::string, std::string>> lines() const;
    bool operator==(const PlayerSettings& other) const { return lines() == other.lines(); }
    bool operator!=(const PlayerSettings& other) const { return !(*this == other); }
};

// The settings a file's lines give; each damaged line is one line on standard error naming
// path and the line's number. text: the file's text as read (for the line numbers).
PlayerSettings playerSettingsFrom(const trial::Settings& settings, const std::string& path, const std::string& text);

// Reads the file at path once: the player's settings, and in *all the whole file's settings
// for the other parts (the quality). A damaged file is one line and the defaults.
PlayerSettings loadPlayerSettings(const std::string& path, trial::Settings* all = nullptr);

// Writes into the file at path every setting that differs between before and now, keeping
// every other line. False when a line could not be written (said on standard error).
bool keepPlayerSettings(const std::string& path, const PlayerSettings& before, const PlayerSettings& now);

// The player's settings of this run: read at start-up, changed by the card.
extern PlayerSettings playerSettings;

}  // namespace quarn
