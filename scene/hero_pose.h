// The hero's pose as a run records it, taken from the hero and turned back into the model
// matrices its parts are drawn with. Used by the Ghost.
#pragma once

#include "base/math.h"
#include "trial/run_recording.h"

namespace quarn::scene {

class Plome;

// The hero's pose as it stands now.
trial::HeroPose heroPoseOf(const Plome& hero);

// The model matrices of the body and the four limbs (left hand, right hand, left leg,
// right leg) of a pose, placed as the hero places them.
struct HeroMatrices {
    mat4 body{1.0f};
    mat4 limbs[4] = {mat4(1.0f), mat4(1.0f), mat4(1.0f), mat4(1.0f)};
};
HeroMatrices heroMatricesOf(const trial::HeroPose& pose, const Plome& hero);

}  // namespace quarn::scene
