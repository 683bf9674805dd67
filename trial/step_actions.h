// What the hero acts on in one game step, as a run records and replays it: the keys and the
// gamepad are read into these by the input seam, and the time trial keeps them per step.
#pragma once

#include <cstdint>

namespace quarn {

// What the player's character and the rules ask for, from the keys or the gamepad.
enum class Action {
    WalkForward,   // UP, left stick up, D-pad up
    WalkBackward,  // DOWN, left stick down, D-pad down
    TurnLeft,      // LEFT, left stick left, D-pad left
    TurnRight,     // RIGHT, left stick right, D-pad right
    Jump,          // SPACE, south button
    ClearResult,   // R, east button
};

// Actions as bits, bit i for the Action numbered i: what a run records per step.
using ActionSet = uint8_t;
constexpr ActionSet actionBit(Action action) {
    return static_cast<ActionSet>(1u << static_cast<unsigned>(action));
}
constexpr ActionSet kAllActions = 0x3f;  // the six actions above

}  // namespace quarn
