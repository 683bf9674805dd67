// The text overlay: frame rate and time, help lines, status message, and the card that
// stands in the middle when the run stops (its result) or pauses. Sized by the window.
// Stateless but for the status message's countdown; every line goes through the text sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "trial/replay_viewer.h"
#include "app/settings_card.h"
#include "trial/run.h"

namespace quarn {

class Shader;

// Draws one line of overlay text; queued for the overlay's one drawing unless a test has
// installed a recorder.
using HudTextSink = std::function<void(Shader* shader, const std::string& text, float x, float y, float scale,
                                       glm::vec3 color)>;
// An empty sink restores the queue.
void setHudTextSink(HudTextSink sink);

// Counts the status message down by one frame; called once per frame, after the key
// callbacks have run, however often the overlay is drawn in that frame.
void tickStatusMessage(float deltaTime);

// What the overlay shows of the run: the run's own snapshot (the result, the pause, the timer,
// the splits and the medal), and what only the scene knows beside it.
struct HudRun : trial::RunSnapshot {
    bool timed = false;      // draw the run timer at the top right, and the time on the card
    bool offWinSpot = false; // standing on the crate, not yet on its winning spot
    std::string winSpotWay;  // and where the spot lies from him ("It is ahead of you"); empty: not said
    // Near the corridor's edge (the snapshot's wayBack): where the track lies from him, by his
    // facing ("It is to your left"); empty: not said.
    std::string trackWay;
    bool watchable = false;  // the run that ended is kept: the result card offers to watch it
    // A replay plays: the viewer's state and speed, drawn over the run; none: the player plays.
    std::optional<trial::ViewerSnapshot> replay;
    bool replayBack = false;  // the watched run goes back to the player's level on ENTER
    // The settings card, drawn in the pause card's place while it is open.
    std::optional<SettingsCardSnapshot> settingsCard;
};

// Draws into whatever framebuffer is bound, with the scene's run.
void renderHud();
// The same with the end-of-run flags given and no timer, for a run without a scene.
void renderHudWith(bool gameWon, bool gameOver);
void renderHudFor(const HudRun& run);

// A time in game steps as the overlay shows it: seconds cut, not rounded, to tenths ("12.3").
std::string tenthsText(uint32_t steps);

// A difference in game steps as a split shows it: "-0.4" ahead, "+1.2" behind, "0.0" even;
// tenths cut from the exact value like every time.
std::string differenceText(int32_t steps);

// value in fixed notation with six decimals, cut to its first length characters.
std::string fixedPrefix(float value, std::size_t length);

}  // namespace quarn
