// The snow terrain: a height field over the 250 m square around the track (a flat ridge for the
// track, steep sides into a lake basin, mountains around) and its adaptive triangle mesh.
#pragma once

#include "tools/level_layout.h"
#include "tools/mesh_builder.h"

namespace quarn::levelgen {

// World height (metres) of the ground at world (x, z).
float terrainHeight(const LevelLayout& layout, float x, float z);

// The ground mesh in the terrain node's local frame: z up, about ±1 units for ±125 m, so that
// the node matrix T(origin)·Rx(-90°)·S(125) puts it in place. Dense near the track, coarse far off.
MeshPart buildTerrainMesh(const LevelLayout& layout, const std::string& material);

}  // namespace quarn::levelgen
