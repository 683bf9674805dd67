/*
 * Answers every poll of keys, cursor, mouse buttons and gamepad through one replaceable source,
 * and keeps the step clock that lets a game step read keys as they were at its own time. The key
 * callback feeds recordKeyChange, which stamps each change into the GLFW source's timeline.
 * beginStepInput and endStepInput bracket each step, so that keyDown reads that timeline instead
 * of GLFW's live state. actionDown merges keyboard and gamepad and marks each held action for
 * takePolledActions; the bindings, the step time and the marked actions are state shared across
 * the whole file.
 */
#include "scene/input.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace quarn {

namespace {

// How far back the changes are kept: a step asks at most kMaxCatchUp plus one slow frame
// behind the newest change, and never further than kMaxStepGap before its own time.
constexpr double kTimelineSpan = 5.0;  // seconds

GlfwInput glfwInput;
InputSource* currentSource = &glfwInput;
ActionSet polledActions = 0;

KeyBindings bindings = KeyBindings::defaults();

// Reused from step to step: when the next step begins, at still holds the previous step's time.
StepTime currentStep;
bool stepping = false;
bool stepped = false;  // a step has run, so currentStep.at is the last step's time

}  // namespace

void KeyTimeline::record(int key, bool down, double time) {
    const Change change{key, down, time};
    // Goes after any change with the same time, so changes at one moment keep the order they came
    // in, and a change that arrives late still lands in time order.
    const auto after = std::upper_bound(changes.begin(), changes.end(), time,
                                        [](double t, const Change& c) { return t < c.time; });
    changes.insert(after, change);
    // What is older than the span folds into the keys held before it.
    const double newest = changes.back().time;
    // Folding keeps only each key's last up or down, which is all heldFor needs to start from.
    while (!changes.empty() && changes.front().time < newest - kTimelineSpan) {
        if (changes.front().down) {
            heldBefore.insert(changes.front().key);
        } else {
            heldBefore.erase(changes.front().key);
        }
        changes.pop_front();
    }
}

// Replays the key's changes up to time, starting from its state before the oldest change kept. For
// example, a press at 1.00 and a release at 1.01, read with since 0.99 and time 1.02, end not held
// but tapped, so the answer is true. The next step, with since 1.02, sees neither and gives false.
bool KeyTimeline::heldFor(int key, double since, double time) const {
    bool held = heldBefore.count(key) > 0;
    bool tapped = false;
    for (const Change& change : changes) {
        if (change.time > time) {
            break;
        }
        if (change.key != key) {
            continue;
        }
        held = change.down;
        tapped = tapped || (change.down && change.time > since);
    }
    return held || tapped;
}

const StepTime* stepTime() {
    return stepping ? &currentStep : nullptr;
}

void beginStepInput(double at) {
    // A last step at 10.0 and this one at 10.016 follow on, so taps after 10.0 count. A step at
    // 11.0 (more than half a second on), or one earlier than 10.0, sets since to at. Then no
    // change can be both after since and no later than at, so no tap counts.
    const bool follows = stepped && at >= currentStep.at && at - currentStep.at <= kMaxStepGap;
    currentStep.since = follows ? currentStep.at : at;
    currentStep.at = at;
    stepping = true;
    stepped = true;
}

void endStepInput() {
    stepping = false;
}

void recordKeyChange(int key, int action, double time) {
    if (action == GLFW_PRESS || action == GLFW_RELEASE) {
        glfwInput.timeline.record(key, action == GLFW_PRESS, time);
    }
}

void setKeyBindings(const KeyBindings& given) {
    bindings = given;
}

const KeyBindings& keyBindings() {
    return bindings;
}

Binding bindingOf(Action action) {
    switch (action) {
        case Action::WalkForward:
            return Binding::WalkForward;
        case Action::WalkBackward:
            return Binding::WalkBackward;
        case Action::TurnLeft:
            return Binding::TurnLeft;
        case Action::TurnRight:
            return Binding::TurnRight;
        case Action::Jump:
            return Binding::Jump;
        case Action::ClearResult:
            return Binding::ClearResult;
    }
    return Binding::Jump;
}

int actionKey(Action action) {
    return bindings.key(bindingOf(action));
}

bool GlfwInput::keyDown(GLFWwindow* window, int key) {
    if (const StepTime* step = stepTime()) {
        return timeline.heldFor(key, step->since, step->at);
    }
    return glfwGetKey(window, key) == GLFW_PRESS;
}

bool GlfwInput::mouseButtonDown(GLFWwindow* window, int button) {
    return glfwGetMouseButton(window, button) == GLFW_PRESS;
}

void GlfwInput::cursorPosition(GLFWwindow* window, double* x, double* y) {
    glfwGetCursorPos(window, x, y);
}

GamepadState GlfwInput::gamepad() {
    GamepadState pad;
    // Only joysticks GLFW has a standard mapping for count as gamepads.
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; ++jid) {
        GLFWgamepadstate state;
        // Both calls must succeed: a joystick without a mapping, or one whose state cannot be
        // read, is passed over.
        if (glfwJoystickIsGamepad(jid) == GLFW_FALSE || glfwGetGamepadState(jid, &state) == GLFW_FALSE) {
            continue;
        }
        pad.connected = true;
        const char* name = glfwGetGamepadName(jid);
        pad.name = name != nullptr ? name : "";
        for (int axis = 0; axis < GamepadState::kAxes; ++axis) {
            pad.axes[axis] = state.axes[axis];
        }
        for (int button = 0; button < GamepadState::kButtons; ++button) {
            pad.buttons[button] = state.buttons[button] == GLFW_PRESS;
        }
        break;
    }
    return pad;
}

bool ScriptedInput::keyDown(GLFWwindow*, int key) {
    // A tap is removed as it is answered, so it is down for exactly one poll.
    if (taps.erase(key) > 0) {
        return true;
    }
    const StepTime* step = stepTime();
    return keys.count(key) > 0 || (step != nullptr && timeline.heldFor(key, step->since, step->at));
}

bool ScriptedInput::mouseButtonDown(GLFWwindow*, int button) {
    return buttons.count(button) > 0;
}

void ScriptedInput::cursorPosition(GLFWwindow*, double* x, double* y) {
    *x = cursorX;
    *y = cursorY;
}

InputSource& input() {
    return *currentSource;
}

void setInputSource(InputSource* source) {
    // Null falls back to the GLFW source, so input() always has a source to answer.
    currentSource = source != nullptr ? source : &glfwInput;
}

void discardMoveActions(GLFWwindow* window) {
    // Straight to the keys, not through actionDown: what is dropped here acted on no step and
    // is no part of a recorded run. A gamepad keeps no taps.
    for (Action action : {Action::WalkForward, Action::WalkBackward, Action::TurnLeft, Action::TurnRight, Action::Jump}) {
        // The answer is thrown away; the asking itself clears a scripted tap, and polledActions is
        // left untouched.
        input().keyDown(window, actionKey(action));
    }
}

bool gamepadActionDown(const GamepadState& pad, Action action) {
    if (!pad.connected) {
        return false;
    }
    // GLFW's stick y axis grows downwards: pushing the stick away gives -1.
    const float stickX = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
    const float stickY = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
    const int button = bindings.button(bindingOf(action));
    // A binding outside the button array never counts as pressed, so no index runs past it.
    const bool pressed = button >= 0 && button < GamepadState::kButtons && pad.buttons[button];
    switch (action) {
        case Action::WalkForward:
            return stickY < -kStickDeadZone || pressed;
        case Action::WalkBackward:
            return stickY > kStickDeadZone || pressed;
        case Action::TurnLeft:
            return stickX < -kStickDeadZone || pressed;
        case Action::TurnRight:
            return stickX > kStickDeadZone || pressed;
        case Action::Jump:
        case Action::ClearResult:
            return pressed;
    }
    return false;
}

bool actionDown(GLFWwindow* window, Action action) {
    InputSource& source = input();
    // The keyboard is asked first; the gamepad is read only when the key is up, and either one
    // holds the action.
    const bool held = source.keyDown(window, actionKey(action)) || gamepadActionDown(source.gamepad(), action);
    if (held) {
        // Marked whichever source or caller asked, so takePolledActions sees each action any poll
        // found since it was last taken.
        polledActions |= actionBit(action);
    }
    return held;
}

ActionSet takePolledActions() {
    // Read and cleared together: an action is reported for the next step only if a poll finds it
    // held again.
    const ActionSet taken = polledActions;
    polledActions = 0;
    return taken;
}

}  // namespace quarn
