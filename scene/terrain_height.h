// The height of the ground under a point, from the ground's own triangles: what keeps the
// chase camera above the snow. Built once by the Scene from its ground object; read-only.
#pragma once

#include <vector>

#include "base/math.h"

namespace quarn::scene {

class Geometry;

class TerrainHeight {
public:
    TerrainHeight() = default;
    // The ground's triangles carried to the world by its model matrix, binned on a grid.
    explicit TerrainHeight(const Geometry& ground);

    // The highest ground surface over (x, z), world metres; false off the ground's edge (and
    // for a ground without triangles), where there is nothing to stay above.
    bool heightAt(float x, float z, float* height) const;

private:
    struct Triangle {
        vec3 a = vec3(0.0f);
        vec3 b = vec3(0.0f);
        vec3 c = vec3(0.0f);
    };
    std::vector<Triangle> triangles;
    // Cell (i, j) lists the triangles whose horizontal box meets it.
    std::vector<std::vector<uint32_t>> cells;
    vec2 origin = vec2(0.0f);  // world x, z of the grid's corner
    int columns = 0;
    int rows = 0;
};

}  // namespace quarn::scene
