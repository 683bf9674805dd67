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

namespace quarn {

class Shader;

// Draws one line of overlay text; renderText unless a test has installed a recorder.
using HudTextSink = std::function<void(Shader* shader, const std::string& text, float x, float y, float scale,
                                       glm::vec3 color)>;
// An empty sink restores renderText.
void setHudTextSink(HudTextSink sink);

// Counts the status message down by one frame; called once per frame, after the key
// callbacks have run, however often the overlay is drawn in that frame.
void tickStatusMessage(float deltaTime);

// What the overlay shows of the run: the result, the pause and the timer.
struct HudRun {
    bool gameWon = false;
    bool gameOver = false;
    bool paused = false;    // the pause card takes the result card's place
    bool timed = false;     // draw the run timer at the top right, and the time on the card
    uint32_t runSteps = 0;  // the run's clock, game steps
    bool hasBest = false;   // bestSteps holds a record: under the timer, and on the card
    bool newBest = false;   // this run's win set bestSteps: the result card says so
    uint32_t bestSteps = 0; // game steps
    std::string note;       // a line on the result card saying why; empty for none
    // The run can set no record any more: the timer is greyed and says so, with why under it.
    bool practice = false;
    std::string practiceNote;
    std::string track;      // the track played, under the timer ("Track 2: ..."); empty: none
    bool offWinSpot = false; // standing on the crate, not yet on its winning spot
    std::string winSpotWay;  // and where the spot lies from him ("It is ahead of you"); empty: not said
    // The last gate's difference to the best run's split there, steps (negative: ahead),
    // under the timer in the best's place while it is shown; none: nothing shown.
    std::optional<int32_t> split;
    // A record run's win: the card compares it with the best before it (previousBest steps,
    // 0 for none), names the medal its best earns and gives the sum of best.
    bool recordWin = false;
    uint32_t previousBest = 0;
    // Each gate's difference to the best before (none where it had no split there).
    std::vector<std::optional<int32_t>> splitDifferences;
    std::string medal;      // "Gold"; empty: no medal
    bool newMedal = false;  // the medal is better than the one the best before it had
    std::optional<uint32_t> sumOfBest;  // steps
    std::string targets;    // the track's target times, on the pause card; empty: none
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
