// What happened during the game's update that a player should hear: plain records the
// update appends to the Scene's `events` list and the frame loop hands to the sound
// player once per frame, then clears. The update itself never plays anything. They live
// below both the scene and the sound, so that neither reaches into the other.
#pragma once

#include "base/math.h"

namespace quarn::scene {

enum class GameEventType {
    Step,    // a foot set down in the snow: one per limb swing while walking on the ground
    Jump,    // a rise began
    Land,    // back on the ground after falling; `speed` says how hard
    Crash,   // a rock ended the run; `position` is the rock's
    Splash,  // the hero dropped off the ridge into the lake
    Win,     // the finish was reached
    Toggle,  // a function key switched a setting
};

struct GameEvent {
    GameEventType type = GameEventType::Step;
    vec3 position = vec3(0.0f);  // world metres; not used by Win and Toggle, heard everywhere
    float speed = 0.0f;          // Land: metres per second downwards at touch-down
};

}  // namespace quarn::scene
