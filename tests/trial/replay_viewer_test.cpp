// The replay viewer as a table of every event in every state: where it goes, and how much
// game time the next frame plays there.
#include "trial/replay_viewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "trial/run_clock.h"

namespace quarn::trial {
namespace {

const char* name(ViewerState state) {
    switch (state) {
        case ViewerState::Playing:
            return "Playing";
        case ViewerState::Paused:
            return "Paused";
        case ViewerState::Ended:
            return "Ended";
        case ViewerState::Left:
            return "Left";
    }
    return "?";
}

// A viewer brought into the state by its own events.
ReplayViewer viewerIn(ViewerState state) {
    ReplayViewer viewer;
    if (state == ViewerState::Paused) {
        viewer.pressPause();
    } else if (state == ViewerState::Ended) {
        viewer.runEnded();
    } else if (state == ViewerState::Left) {
        viewer.pressBack();
    }
    EXPECT_EQ(viewer.state(), state);
    return viewer;
}

constexpr double kFrame = 0.1;  // seconds of real time a frame takes in the table

TEST(ReplayViewerTest, EveryEventInEveryState) {
    struct Event {
        const char* name;
        std::function<void(ReplayViewer&)> act;
    };
    const Event events[] = {
        {"P", [](ReplayViewer& v) { v.pressPause(); }},
        {"LEFT", [](ReplayViewer& v) { v.pressSlower(); }},
        {"RIGHT", [](ReplayViewer& v) { v.pressFaster(); }},
        {"O", [](ReplayViewer& v) { v.pressStep(); }},
        {"ENTER", [](ReplayViewer& v) { v.pressBack(); }},
        {"the run's result", [](ReplayViewer& v) { v.runEnded(); }},
    };
    struct Case {
        ViewerState from;
        const char* event;
        ViewerState to;
        double played;  // game seconds the next frame of kFrame plays
        const char* speed;
    };
    const Case cases[] = {
        {ViewerState::Playing, "P", ViewerState::Paused, 0.0, "1x"},
        {ViewerState::Playing, "LEFT", ViewerState::Playing, kFrame / 2.0, "1/2x"},
        {ViewerState::Playing, "RIGHT", ViewerState::Playing, kFrame * 2.0, "2x"},
        {ViewerState::Playing, "O", ViewerState::Playing, kFrame, "1x"},  // O steps only in a pause
        {ViewerState::Playing, "ENTER", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Playing, "the run's result", ViewerState::Ended, kFrame, "1x"},
        {ViewerState::Paused, "P", ViewerState::Playing, kFrame, "1x"},
        {ViewerState::Paused, "LEFT", ViewerState::Paused, 0.0, "1/2x"},
        {ViewerState::Paused, "RIGHT", ViewerState::Paused, 0.0, "2x"},
        {ViewerState::Paused, "O", ViewerState::Paused, kStepTime, "1x"},  // exactly one step
        {ViewerState::Paused, "ENTER", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Paused, "the run's result", ViewerState::Ended, kFrame, "1x"},
        // Ended, the world settles at the speed: the loss is seen, the card comes up.
        {ViewerState::Ended, "P", ViewerState::Ended, kFrame, "1x"},
        {ViewerState::Ended, "LEFT", ViewerState::Ended, kFrame / 2.0, "1/2x"},
        {ViewerState::Ended, "RIGHT", ViewerState::Ended, kFrame * 2.0, "2x"},
        {ViewerState::Ended, "O", ViewerState::Ended, kFrame, "1x"},
        {ViewerState::Ended, "ENTER", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Ended, "the run's result", ViewerState::Ended, kFrame, "1x"},
        {ViewerState::Left, "P", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Left, "LEFT", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Left, "RIGHT", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Left, "O", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Left, "ENTER", ViewerState::Left, 0.0, "1x"},
        {ViewerState::Left, "the run's result", ViewerState::Left, 0.0, "1x"},
    };
    for (const Case& c : cases) {
        ReplayViewer viewer = viewerIn(c.from);
        for (const Event& event : events) {
            if (std::string(event.name) == c.event) {
                event.act(viewer);
            }
        }
        const std::string label = std::string(name(c.from)) + " + " + c.event;
        EXPECT_EQ(viewer.state(), c.to) << label << " -> " << name(viewer.state());
        EXPECT_EQ(viewer.snapshot().state, c.to) << label;
        EXPECT_EQ(viewer.snapshot().speed, c.speed) << label;
        EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), c.played) << label;
    }
}

// The speeds go 1/4, 1/2, 1, 2 and 4 times and stop at either end; a step asked for in a pause
// is played once, by the next frame alone, and P before that frame drops it.
TEST(ReplayViewerTest, SpeedsStopAtTheirEndsAndAPausedStepIsPlayedOnce) {
    ReplayViewer viewer;
    const char* const down[] = {"1/2x", "1/4x", "1/4x"};
    for (const char* speed : down) {
        viewer.pressSlower();
        EXPECT_EQ(viewer.snapshot().speed, speed);
    }
    EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), kFrame / 4.0);
    const char* const up[] = {"1/2x", "1x", "2x", "4x", "4x"};
    for (const char* speed : up) {
        viewer.pressFaster();
        EXPECT_EQ(viewer.snapshot().speed, speed);
    }
    EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), kFrame * 4.0);

    viewer.pressPause();
    viewer.pressStep();
    viewer.pressStep();  // two presses before a frame are still one step
    EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), kStepTime);
    EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), 0.0);
    viewer.pressStep();
    viewer.pressPause();
    viewer.pressPause();
    EXPECT_DOUBLE_EQ(viewer.playTime(kFrame), 0.0);
}

}  // namespace
}  // namespace quarn::trial
