// The actions the player's character and the rules ask for: each from its key and from a
// scripted gamepad in GLFW's standard mapping, with the stick's dead zone.
#include "scene/input.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

namespace quarn {
namespace {

const Action kActions[] = {Action::WalkForward, Action::WalkBackward, Action::TurnLeft,
                           Action::TurnRight,   Action::Jump,         Action::ClearResult};

GamepadState connectedPad() {
    GamepadState pad;
    pad.connected = true;
    pad.name = "Scripted Pad";
    return pad;
}

// One gamepad input and the only action it must give.
struct PadCase {
    const char* name;
    int axis;       // -1: none
    float value;
    int button;     // -1: none
    bool acts;      // false: no action at all
    Action action;
};

const PadCase kPadCases[] = {
    {"stick up", GLFW_GAMEPAD_AXIS_LEFT_Y, -1.0f, -1, true, Action::WalkForward},
    {"stick a little up", GLFW_GAMEPAD_AXIS_LEFT_Y, -0.3f, -1, true, Action::WalkForward},
    {"stick down", GLFW_GAMEPAD_AXIS_LEFT_Y, 0.8f, -1, true, Action::WalkBackward},
    {"stick left", GLFW_GAMEPAD_AXIS_LEFT_X, -0.6f, -1, true, Action::TurnLeft},
    {"stick right", GLFW_GAMEPAD_AXIS_LEFT_X, 1.0f, -1, true, Action::TurnRight},
    {"D-pad up", -1, 0.0f, GLFW_GAMEPAD_BUTTON_DPAD_UP, true, Action::WalkForward},
    {"D-pad down", -1, 0.0f, GLFW_GAMEPAD_BUTTON_DPAD_DOWN, true, Action::WalkBackward},
    {"D-pad left", -1, 0.0f, GLFW_GAMEPAD_BUTTON_DPAD_LEFT, true, Action::TurnLeft},
    {"D-pad right", -1, 0.0f, GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, true, Action::TurnRight},
    {"south button", -1, 0.0f, GLFW_GAMEPAD_BUTTON_A, true, Action::Jump},
    {"east button", -1, 0.0f, GLFW_GAMEPAD_BUTTON_B, true, Action::ClearResult},
    // Inside the dead zone, and exactly on its edge, a stick does nothing.
    {"stick resting a little up", GLFW_GAMEPAD_AXIS_LEFT_Y, -0.2f, -1, false, Action::WalkForward},
    {"stick at the dead zone's edge", GLFW_GAMEPAD_AXIS_LEFT_X, 0.25f, -1, false, Action::TurnRight},
    {"stick at the dead zone's other edge", GLFW_GAMEPAD_AXIS_LEFT_Y, -0.25f, -1, false, Action::WalkForward},
    // The right stick, the triggers and the shoulder buttons are not mapped.
    {"right stick up", GLFW_GAMEPAD_AXIS_RIGHT_Y, -1.0f, -1, false, Action::WalkForward},
    {"left trigger", GLFW_GAMEPAD_AXIS_LEFT_TRIGGER, 1.0f, -1, false, Action::WalkForward},
    {"west button", -1, 0.0f, GLFW_GAMEPAD_BUTTON_X, false, Action::Jump},
    {"Start", -1, 0.0f, GLFW_GAMEPAD_BUTTON_START, false, Action::Jump},
};

TEST(GamepadActions, EachInputGivesItsActionAndNoOther) {
    for (const PadCase& c : kPadCases) {
        GamepadState pad = connectedPad();
        if (c.axis >= 0) {
            pad.axes[c.axis] = c.value;
        }
        if (c.button >= 0) {
            pad.buttons[c.button] = true;
        }
        for (Action action : kActions) {
            const bool expected = c.acts && action == c.action;
            EXPECT_EQ(gamepadActionDown(pad, action), expected)
                << c.name << ", action " << static_cast<int>(action);
        }
    }
}

TEST(GamepadActions, ADisconnectedPadGivesNothing) {
    GamepadState pad;
    pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -1.0f;
    pad.buttons[GLFW_GAMEPAD_BUTTON_A] = true;
    for (Action action : kActions) {
        EXPECT_FALSE(gamepadActionDown(pad, action));
    }
}

// Through the seam: the keys and the pad both count, each alone.
TEST(GamepadActions, ActionDownAsksTheKeysAndThePad) {
    ScriptedInput scripted;
    setInputSource(&scripted);
    const struct {
        Action action;
        int key;
    } keys[] = {
        {Action::WalkForward, GLFW_KEY_UP}, {Action::WalkBackward, GLFW_KEY_DOWN},
        {Action::TurnLeft, GLFW_KEY_LEFT},  {Action::TurnRight, GLFW_KEY_RIGHT},
        {Action::Jump, GLFW_KEY_SPACE},     {Action::ClearResult, GLFW_KEY_R},
    };
    for (const auto& entry : keys) {
        EXPECT_FALSE(actionDown(nullptr, entry.action));
        scripted.press(entry.key);
        EXPECT_TRUE(actionDown(nullptr, entry.action)) << entry.key;
        scripted.release(entry.key);
    }

    scripted.pad = connectedPad();
    scripted.pad.buttons[GLFW_GAMEPAD_BUTTON_A] = true;
    EXPECT_TRUE(actionDown(nullptr, Action::Jump));
    // Releasing everything lets go of the pad's buttons but leaves it plugged in.
    scripted.releaseAll();
    EXPECT_FALSE(actionDown(nullptr, Action::Jump));
    EXPECT_TRUE(scripted.gamepad().connected);
    setInputSource(nullptr);
}

// What a step asks of the stamped changes: UP held from 1.00 s to 1.05 s, and SPACE tapped
// from 2.001 s to 2.004 s, between two steps' times. The changes come out of order.
TEST(KeyTimeline, AStepSeesTheKeysAsTheyWereAtItsTime) {
    KeyTimeline timeline;
    timeline.record(GLFW_KEY_UP, false, 1.05);
    timeline.record(GLFW_KEY_UP, true, 1.0);
    timeline.record(GLFW_KEY_SPACE, true, 2.001);
    timeline.record(GLFW_KEY_SPACE, false, 2.004);
    const struct {
        int key;
        double since;
        double at;
        bool held;
    } steps[] = {
        {GLFW_KEY_UP, 0.98, 0.99, false},
        {GLFW_KEY_UP, 0.99, 1.0, true},     // pressed at the step's very time
        {GLFW_KEY_UP, 1.03, 1.04, true},
        {GLFW_KEY_UP, 1.04, 1.05, false},   // let go at the step's very time
        {GLFW_KEY_UP, 1.05, 1.06, false},
        {GLFW_KEY_SPACE, 1.99, 2.0, false},
        {GLFW_KEY_SPACE, 2.0, 2.01, true},  // came and went since the last step
        {GLFW_KEY_SPACE, 2.01, 2.02, false},  // and acts in that one step only
        {GLFW_KEY_SPACE, 2.004, 2.01, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(timeline.heldFor(step.key, step.since, step.at), step.held)
            << "key " << step.key << " in a step at " << step.at;
    }
}

// Changes older than the timeline's span fold into what was held before them: a key released
// long ago stays released, one pressed long ago and still held stays held, and one pressed
// before the fold and let go after it is held until it was let go.
TEST(KeyTimeline, OldChangesFoldIntoTheKeysHeldBeforeThem) {
    KeyTimeline timeline;
    timeline.record(GLFW_KEY_UP, true, 0.0);
    timeline.record(GLFW_KEY_UP, false, 0.1);     // released long ago
    timeline.record(GLFW_KEY_LEFT, true, 0.2);    // held across the fold
    timeline.record(GLFW_KEY_SPACE, true, 0.3);   // let go after the fold
    timeline.record(GLFW_KEY_SPACE, false, 6.0);
    timeline.record(GLFW_KEY_RIGHT, true, 8.0);
    timeline.record(GLFW_KEY_RIGHT, false, 8.1);
    timeline.record(GLFW_KEY_RIGHT, true, 30.0);  // the newest: everything before 25 s folds
    const struct {
        int key;
        double at;
        bool held;
    } steps[] = {
        {GLFW_KEY_UP, 29.0, false},   {GLFW_KEY_UP, 30.5, false},   {GLFW_KEY_LEFT, 29.0, true},
        {GLFW_KEY_LEFT, 30.5, true},  {GLFW_KEY_SPACE, 29.0, false}, {GLFW_KEY_RIGHT, 29.0, false},
        {GLFW_KEY_RIGHT, 30.5, true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(timeline.heldFor(step.key, step.at - 0.01, step.at), step.held)
            << "key " << step.key << " at " << step.at;
    }
    // Before the fold's horizon, but within the span of the newer changes: SPACE was held.
    KeyTimeline recent;
    recent.record(GLFW_KEY_SPACE, true, 0.3);
    recent.record(GLFW_KEY_SPACE, false, 6.0);
    recent.record(GLFW_KEY_DOWN, true, 5.5);  // folds the press at 0.3 s, not the release
    EXPECT_TRUE(recent.heldFor(GLFW_KEY_SPACE, 5.7, 5.8));
    EXPECT_FALSE(recent.heldFor(GLFW_KEY_SPACE, 6.0, 6.1));
}

// Through the seam: inside a step the scripted source answers from its stamped changes too;
// outside a step it knows only what is held now.
TEST(KeyTimeline, TheSeamAsksAtTheStepsTime) {
    ScriptedInput scripted;
    setInputSource(&scripted);
    scripted.pressAt(GLFW_KEY_LEFT, 10.0);
    scripted.releaseAt(GLFW_KEY_LEFT, 10.1);
    EXPECT_FALSE(actionDown(nullptr, Action::TurnLeft));
    beginStepInput(10.05);
    EXPECT_TRUE(actionDown(nullptr, Action::TurnLeft));
    endStepInput();
    beginStepInput(10.2);
    EXPECT_FALSE(actionDown(nullptr, Action::TurnLeft));
    endStepInput();
    takePolledActions();
    setInputSource(nullptr);
}

}  // namespace
}  // namespace quarn
