// The one place where keys, the cursor, mouse buttons and the gamepad are polled. The
// default source asks GLFW; a test installs a scripted source and sets its state per frame.
// Keys are timed: every change is stamped on the input clock (GLFW's time, seconds) when a
// poll sees it, and each game step asks for the keys as they were at that step's time, so a
// press lasts as many steps as it was held, however slowly the frames come.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "scene/key_bindings.h"
#include "trial/step_actions.h"

struct GLFWwindow;

namespace quarn {

// One gamepad in GLFW's standard mapping: axes and buttons are indexed by GLFW's
// GLFW_GAMEPAD_AXIS_* and GLFW_GAMEPAD_BUTTON_* codes.
struct GamepadState {
    static constexpr int kAxes = 6;
    static constexpr int kButtons = 15;

    bool connected = false;
    std::string name;           // as GLFW's mapping names it
    float axes[kAxes] = {};     // sticks -1..1 (y grows downwards), triggers -1..1
    bool buttons[kButtons] = {};
};

// The key changes of the last few seconds, each stamped with when it was seen: what the
// keys were at any moment since. Owned by the source that hears the changes.
class KeyTimeline {
public:
    // key: a GLFW key code; time: seconds on the input clock. Changes may come in any order.
    void record(int key, bool down, double time);
    // Held at `time`, or pressed after `since` and before `time`: a tap that came and went
    // between two steps acts in the later one, once.
    bool heldFor(int key, double since, double time) const;
    bool empty() const { return changes.empty() && heldBefore.empty(); }

private:
    struct Change {
        int key = 0;
        bool down = false;
        double time = 0.0;
    };
    std::deque<Change> changes;  // oldest first
    std::set<int> heldBefore;    // held before the oldest change kept
};

// The times the game step now running acts at and the step before it acted at, on the input
// clock; null outside a step (or when the frame gave no clock).
struct StepTime {
    double since = 0.0;
    double at = 0.0;
};
const StepTime* stepTime();
// Around each game step: the keys are asked as they were at `at`. A step's time never goes
// back; a first step (or one after a gap the game did not step through) has no taps before it.
void beginStepInput(double at);
void endStepInput();
// The input clock's gap over which taps still count: a step missed is no reason to drop them.
constexpr double kMaxStepGap = 0.5;  // seconds
// Every key change the window reports (the key callback calls it): action is GLFW's
// PRESS, RELEASE or REPEAT (ignored); time on the input clock.
void recordKeyChange(int key, int action, double time);

class InputSource {
public:
    virtual ~InputSource() = default;
    // key: a GLFW key code; button: a GLFW mouse button.
    virtual bool keyDown(GLFWwindow* window, int key) = 0;
    virtual bool mouseButtonDown(GLFWwindow* window, int button) = 0;
    // Window pixels from the top-left corner, as GLFW reports them.
    virtual void cursorPosition(GLFWwindow* window, double* x, double* y) = 0;
    // The first connected gamepad; connected is false when there is none.
    virtual GamepadState gamepad() = 0;
};

// Asks GLFW about the given window and its joysticks. In a step, a key is answered from the
// changes the key callback stamped; outside one (ESC at the frame's start), GLFW's own state.
class GlfwInput : public InputSource {
public:
    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;
    GamepadState gamepad() override;

    KeyTimeline timeline;
};

// Reports exactly what a test has set; the window argument is ignored. Keys pressed with a
// time (pressAt) act in the steps whose time they were held at, as the game's own keys do.
class ScriptedInput : public InputSource {
public:
    bool keyDown(GLFWwindow* window, int key) override;
    bool mouseButtonDown(GLFWwindow* window, int button) override;
    void cursorPosition(GLFWwindow* window, double* x, double* y) override;
    GamepadState gamepad() override { return pad; }

    void press(int key) { keys.insert(key); }
    void release(int key) { keys.erase(key); }
    // At a time on the input clock, as a poll would stamp it.
    void pressAt(int key, double time) { timeline.record(key, true, time); }
    void releaseAt(int key, double time) { timeline.record(key, false, time); }
    // Pressed and released before the next poll: down for that one poll only, as GLFW's
    // sticky keys report a tap that came and went between two polls.
    void tap(int key) { taps.insert(key); }
    void releaseAll() {
        keys.clear();
        timeline = KeyTimeline();
        taps.clear();
        buttons.clear();
        const bool connected = pad.connected;
        const std::string name = pad.name;
        pad = GamepadState();
        pad.connected = connected;
        pad.name = name;
    }

    std::set<int> keys;
    std::set<int> taps;  // down for their next poll
    KeyTimeline timeline;
    std::set<int> buttons;
    double cursorX = 0.0;
    double cursorY = 0.0;
    GamepadState pad;  // disconnected until a test plugs one in
};

// The source every poll goes through; GLFW unless a test has installed another.
InputSource& input();
// Installs a source (not owned); null restores the GLFW source.
void setInputSource(InputSource* source);

// A stick counts only beyond this share of its travel, so a worn stick resting a little
// off centre does not walk; how far it is pushed does not matter beyond that.
constexpr float kStickDeadZone = 0.25f;

// The keys and buttons every poll reads the actions by: the defaults until start-up hands
// down the player's own (and the settings card each change).
void setKeyBindings(const KeyBindings& bindings);
const KeyBindings& keyBindings();
// The binding that holds a step's action.
Binding bindingOf(Action action);

// The key (a GLFW key code) that holds the action.
int actionKey(Action action);

// Is the action held now, on the keyboard of window or on the gamepad.
bool actionDown(GLFWwindow* window, Action action);
// Asks once for every walk, turn and jump action and forgets the answers: a key tapped
// while nothing could move (GLFW keeps a tap until it is asked for) does not act later.
void discardMoveActions(GLFWwindow* window);
// Every action a poll found held since the last call, and forgets them: what one game step
// acted on, taps included (a tap is held for the one poll that sees it).
ActionSet takePolledActions();
// The same for a gamepad state alone.
bool gamepadActionDown(const GamepadState& pad, Action action);

}  // namespace quarn
