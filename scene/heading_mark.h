// A faint chevron on the snow a few metres ahead of the hero, pointing where UP takes him:
// from behind and in a still picture the chase view shows which way he faces. Drawn in the
// chase view's main pass only (it casts no shadow, and the free camera does without it).
#pragma once

#include "base/math.h"

namespace quarn {
class Shader;
}

namespace quarn::scene {

class Cube;
class TerrainHeight;

// Where the chevron's tip lies ahead of the hero's centre, and how long its two arms are. Far
// enough on that the camera behind and above sees it over his head.
inline constexpr float kHeadingMarkAhead = 7.5f;   // metres
inline constexpr float kHeadingMarkArm = 1.8f;     // metres
inline constexpr float kHeadingMarkWidth = 0.32f;  // metres
// The chevron's colour times the lit snow's brightness: a cold blue, plain on white snow
// without standing out like the arrows.
inline const vec3 kHeadingMarkTint(0.28f, 0.42f, 0.72f);

// Draws the chevron with the unit box (the program in use must have "model" and the tint)
// for a hero drawn with heroMatrix (local -y his front, z up), each arm laid on the snow; where
// he faces the edge, over the drop at the height of the last snow before it (lakeY: the water's
// surface, which counts as ground below the ridge).
void drawHeadingMark(Shader* shader, Cube& box, const mat4& heroMatrix, const TerrainHeight& ground, float lakeY);

}  // namespace quarn::scene
