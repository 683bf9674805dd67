// Watching a recorded run: its pause, its speed and its single steps, as one small state
// machine. The game's replay owns one while a run is watched: it asks the viewer how much
// game time each frame plays and tells it when the run has come to its result.
//
// States, and what leaves each:
//   Playing  the run's steps play at the chosen speed. P -> Paused. The run's result -> Ended.
//   Paused   no step plays. P -> Playing. O plays exactly one physics step and stays Paused
//            (the run's result in that step -> Ended).
//   Ended    the run has come to its result (won or lost) in the step it did: the world plays
//            on at the speed without keys, so that the loss is seen and the card comes up.
//   Left     ENTER: the player goes back to where he was. Nothing leaves it.
// In every state but Left: ENTER -> Left, and LEFT and RIGHT move the speed down and up
// through 1/4, 1/2, 1, 2 and 4 times, stopping at either end. The steps are the same at every
// speed: only how many of them a frame plays changes.
#pragma once

#include <string>

namespace quarn::trial {

enum class ViewerState { Playing, Paused, Ended, Left };

// What the overlay draws of the viewer.
struct ViewerSnapshot {
    ViewerState state = ViewerState::Playing;
    std::string speed;  // "1/4x", "1/2x", "1x", "2x", "4x"
};

class ReplayViewer {
public:
    void pressPause();
    void pressSlower();
    void pressFaster();
    void pressStep();
    void pressBack();
    void runEnded();

    // The game time (seconds) a frame of frameTime real seconds plays: frameTime times the
    // speed while playing or ended, exactly one step after O while paused, none otherwise.
    double playTime(double frameTime);

    ViewerState state() const { return now; }
    double speed() const;
    ViewerSnapshot snapshot() const;

private:
    ViewerState now = ViewerState::Playing;
    int speedIndex = 2;      // into the speeds, 1x
    bool stepAsked = false;  // O while paused: the next frame plays one step
};

}  // namespace quarn::trial
