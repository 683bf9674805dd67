/*
 * Keeps the viewer's state, speed index and asked-for single step between key presses and frames.
 * The presses change them, and playTime turns each frame's real time into game time from them.
 */
#include "trial/replay_viewer.h"

#include "trial/run_clock.h"

namespace quarn::trial {

namespace {

struct Speed {
    double factor;
    const char* text;
};
// Ordered slowest to fastest, so pressSlower and pressFaster move the index by one and stop at 0
// and kSpeedCount - 1; index 2 is 1x.
const Speed kSpeeds[] = {{0.25, "1/4x"}, {0.5, "1/2x"}, {1.0, "1x"}, {2.0, "2x"}, {4.0, "4x"}};
constexpr int kSpeedCount = static_cast<int>(sizeof(kSpeeds) / sizeof(kSpeeds[0]));

}  // namespace

void ReplayViewer::pressPause() {
    if (now == ViewerState::Playing) {
        now = ViewerState::Paused;
    } else if (now == ViewerState::Paused) {
        now = ViewerState::Playing;
        stepAsked = false;
    }
}

void ReplayViewer::pressSlower() {
    if (now != ViewerState::Left && speedIndex > 0) {
        --speedIndex;
    }
}

void ReplayViewer::pressFaster() {
    if (now != ViewerState::Left && speedIndex + 1 < kSpeedCount) {
        ++speedIndex;
    }
}

void ReplayViewer::pressStep() {
    if (now == ViewerState::Paused) {
        stepAsked = true;
    }
}

void ReplayViewer::pressBack() {
    now = ViewerState::Left;
    stepAsked = false;
}

void ReplayViewer::runEnded() {
    if (now == ViewerState::Playing || now == ViewerState::Paused) {
        now = ViewerState::Ended;
        stepAsked = false;
    }
}

double ReplayViewer::playTime(double frameTime) {
    if (now == ViewerState::Playing || now == ViewerState::Ended) {
        return frameTime * kSpeeds[speedIndex].factor;
    }
    // The asked step is used up here, so the next paused frame returns 0 again; Left, and Paused
    // without O, play nothing.
    if (now == ViewerState::Paused && stepAsked) {
        stepAsked = false;
        return kStepTime;
    }
    return 0.0;
}

double ReplayViewer::speed() const {
    return kSpeeds[speedIndex].factor;
}

ViewerSnapshot ReplayViewer::snapshot() const {
    return {now, kSpeeds[speedIndex].text};
}

}  // namespace quarn::trial
