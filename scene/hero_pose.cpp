/*
 * Turns the hero's live state into the compact pose a run records, and turns such a pose back into
 * matrices to draw. heroPoseOf keeps the top three rows of the model matrix and one limb swing
 * chosen from the motion flags. heroMatricesOf rebuilds the body matrix and hangs each limb on it
 * at the hero's own offsets, turned by the recorded swing.
 */
#include "scene/hero_pose.h"

#include "scene/plome.h"

namespace quarn::scene {

using trial::HeroPose;
using trial::LimbSwing;

HeroPose heroPoseOf(const Plome& hero) {
    HeroPose pose;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
            // Column by column into twelve floats; the bottom row is dropped, and heroMatricesOf
            // writes it back as 0,0,0,1.
            pose.body[column * 3 + row] = hero.modelMatrix[column][row];
        }
    }
    // As Plome::update swings them: not at all in a jump, else walking before turning.
    const PlomeMotion& motion = hero.motion;
    if (motion.jumping) {
        pose.limbs = LimbSwing::None;
    } else if (motion.walking) {
        pose.limbs = LimbSwing::Walk;
        pose.armSwing = motion.armSwing;
        pose.legSwing = motion.legSwing;
    } else if (motion.turning) {
        pose.limbs = LimbSwing::Turn;
        pose.armSwing = motion.turnSwing;
    }
    return pose;
}

HeroMatrices heroMatricesOf(const HeroPose& pose, const Plome& hero) {
    HeroMatrices m;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row) {
            m.body[column][row] = pose.body[column * 3 + row];
        }
        m.body[column][3] = column == 3 ? 1.0f : 0.0f;
    }
    const vec3 offsets[4] = {hero.leftHandOffset, hero.rightHandOffset, hero.leftLegOffset, hero.rightLegOffset};
    for (int i = 0; i < 4; ++i) {
        mat4& limb = m.limbs[i];
        limb = m.body;
        limb[3] = m.body * vec4(offsets[i], 1.0f);
        if (pose.limbs == LimbSwing::Walk) {
            const float swing = i < 2 ? pose.armSwing : pose.legSwing;
            // Walking swings each limb about its local x axis: the two hands (i 0 and 1) by
            // armSwing, the two legs by legSwing.
            limb = rotate(limb, swing * kDegToRad, vec3(1.0f, 0.0f, 0.0f));
        } else if (pose.limbs == LimbSwing::Turn) {
            // A turn swings all four limbs, legs too, about local z by armSwing.
            limb = rotate(limb, pose.armSwing * kDegToRad, vec3(0.0f, 0.0f, 1.0f));
        }
    }
    return m;
}

}  // namespace quarn::scene
