// Builds every node of the level model (terrain, hero, rocks, crate, markers, light) from the
// layout, ready for the COLLADA writer that owns them.
#pragma once

#include "tools/collada_writer.h"
#include "tools/level_layout.h"

namespace quarn::levelgen {

// Where the hero's limbs turn, in the body's local frame (x the hero's left, y backwards, z up).
struct LimbPivot {
    const char* node;
    glm::vec3 pivot;
    float correction;  // the game's x correction for this limb
};
extern const LimbPivot kLimbPivots[4];

void buildLevelModel(const LevelLayout& layout, ColladaWriter& writer);

}  // namespace quarn::levelgen
