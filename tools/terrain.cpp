#include "tools/terrain.h"

#include "tools/image.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quarn::levelgen {
namespace {

constexpr float kTerrainScale = 125.0f;  // metres per local unit
constexpr int kCoarseCells = 32;          // 7.8 m cells far from the track
constexpr int kFinest = 8;                // finest cells split a coarse one 8 x 8 (0.98 m)
constexpr int kHalfUnits = kCoarseCells * kFinest * 2;  // lattice of half finest cells

float smoothstep(float e0, float e1, float x) {
    const float t = glm::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Cells split finer the closer they come to the track: the flat top and its rounded edge need
// about 1 m, the steep sides 2 m, the lake and mountains far less.
int cellLevel(const LevelLayout& layout, float cx, float cz, float cellSize) {
    const float halfDiagonal = cellSize * 0.7072f;
    const float d = queryTrack(layout, cx, cz).distance - halfDiagonal;
    if (d < 4.0f) {
        return 8;
    }
    if (d < 10.0f) {
        return 4;
    }
    if (d < 20.0f) {
        return 2;
    }
    return 1;
}

}  // namespace

float terrainHeight(const LevelLayout& layout, float x, float z) {
    const TrackQuery q = queryTrack(layout, x, z);
    const float edge = layout.trackHalfWidth;
    // Flat top, a rounded shoulder of 1.2 m that falls 0.6 m (ending at 45°), then a 60° wall.
    float ridge = q.surfaceY;
    if (q.distance > edge) {
        const float t = std::min((q.distance - edge) / 1.2f, 1.0f);
        ridge -= 0.6f * t * t;
        if (q.distance > edge + 1.2f) {
            ridge -= (q.distance - edge - 1.2f) * 1.8f;
        }
    }
    // Lake floor some 3-5 m under the water, gently rolling.
    const float floor = -8.5f + 1.2f * periodicNoise(x / 23.0f, z / 23.0f, 64, 11U);
    // Mountains from about 30 m off the track, higher towards the edge of the square: sharp
    // ridges of two sizes, gullies between them, and rougher ground high up.
    const float ridged = 1.0f - std::fabs(periodicNoise(x / 41.0f, z / 41.0f, 64, 23U));
    const float spurs = 1.0f - std::fabs(periodicNoise(x / 17.0f + 3.0f, z / 17.0f, 64, 31U));
    const float detail = periodicNoise(x / 13.0f, z / 13.0f, 64, 29U);
    const float rise = smoothstep(28.0f, 75.0f, q.distance);
    float mountain = rise * (14.0f + 34.0f * ridged * ridged * ridged + 4.0f * detail +
                             9.0f * rise * spurs * spurs * ridged);
    const float fromEdge = layout.terrainHalfSize -
                           std::max(std::fabs(x - layout.terrainOrigin.x), std::fabs(z - layout.terrainOrigin.z));
    mountain += smoothstep(35.0f, 0.0f, fromEdge) * 18.0f;
    return std::max(ridge, floor + mountain);
}

MeshPart buildTerrainMesh(const LevelLayout& layout, const std::string& material) {
    MeshPart part;
    part.material = material;
    part.positionDecimals = 5;  // 1/125 000 of a local unit is about a millimetre

    const float size = 2.0f * layout.terrainHalfSize;
    const float cellSize = size / static_cast<float>(kCoarseCells);
    const float unit = size / static_cast<float>(kHalfUnits);  // metres per half unit
    const float x0 = layout.terrainOrigin.x - layout.terrainHalfSize;
    const float z0 = layout.terrainOrigin.z - layout.terrainHalfSize;

    std::vector<int> levels(kCoarseCells * kCoarseCells, 1);
    for (int cz = 0; cz < kCoarseCells; ++cz) {
        for (int cx = 0; cx < kCoarseCells; ++cx) {
            levels[cz * kCoarseCells + cx] =
                cellLevel(layout, x0 + (static_cast<float>(cx) + 0.5f) * cellSize,
                          z0 + (static_cast<float>(cz) + 0.5f) * cellSize, cellSize);
        }
    }
    auto levelAt = [&](int cx, int cz) {
        if (cx < 0 || cz < 0 || cx >= kCoarseCells || cz >= kCoarseCells) {
            return 0;
        }
        return levels[cz * kCoarseCells + cx];
    };

    // Lattice points are shared by every triangle that meets them.
    std::map<int, uint32_t> vertexOf;
    auto vertex = [&](int hx, int hz) {
        const int key = hz * (kHalfUnits + 1) + hx;
        const auto found = vertexOf.find(key);
        if (found != vertexOf.end()) {
            return found->second;
        }
        const float x = x0 + static_cast<float>(hx) * unit;
        const float z = z0 + static_cast<float>(hz) * unit;
        const float y = terrainHeight(layout, x, z);
        const float e = 0.4f;  // metres: normals follow the surface, not the triangles
        const float dx = (terrainHeight(layout, x + e, z) - terrainHeight(layout, x - e, z)) / (2.0f * e);
        const float dz = (terrainHeight(layout, x, z + e) - terrainHeight(layout, x, z - e)) / (2.0f * e);
        const glm::vec3 n = glm::normalize(glm::vec3(-dx, 1.0f, -dz));
        const glm::vec3 o = layout.terrainOrigin;
        // World (x, y, z) to the node's local frame: x east, y = world -z, z = world up.
        const glm::vec3 local((x - o.x) / kTerrainScale, -(z - o.z) / kTerrainScale, (y - o.y) / kTerrainScale);
        // Snow texture repeats every 6 m.
        const uint32_t index = part.addVertex(local, glm::vec3(n.x, -n.z, n.y), glm::vec2(x / 6.0f, -z / 6.0f));
        vertexOf[key] = index;
        return index;
    };
    // Counter-clockwise seen from above (local +z).
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        const glm::vec3& pa = part.positions[a];
        const glm::vec3 n = glm::cross(part.positions[b] - pa, part.positions[c] - pa);
        if (n.z >= 0.0f) {
            part.addTriangle(a, b, c);
        } else {
            part.addTriangle(a, c, b);
        }
    };
    auto heightOf = [&](uint32_t index) { return part.positions[index].z; };

    const int cellUnits = kFinest * 2;
    for (int cz = 0; cz < kCoarseCells; ++cz) {
        for (int cx = 0; cx < kCoarseCells; ++cx) {
            const int n = levelAt(cx, cz);
            const int s = cellUnits / n;
            const int neighbour[4] = {levelAt(cx, cz - 1), levelAt(cx + 1, cz), levelAt(cx, cz + 1),
                                      levelAt(cx - 1, cz)};
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const int hx = cx * cellUnits + i * s;
                    const int hz = cz * cellUnits + j * s;
                    // Corners, walking round the sub-cell; a finer neighbour adds its edge points so
                    // no crack opens between the two.
                    const int corners[4][2] = {{hx, hz}, {hx + s, hz}, {hx + s, hz + s}, {hx, hz + s}};
                    const bool onBorder[4] = {j == 0, i == n - 1, j == n - 1, i == 0};
                    std::vector<uint32_t> ring;
                    bool extra = false;
                    for (int side = 0; side < 4; ++side) {
                        const int* a = corners[side];
                        const int* b = corners[(side + 1) % 4];
                        ring.push_back(vertex(a[0], a[1]));
                        if (onBorder[side] && neighbour[side] > n) {
                            const int steps = neighbour[side] / n;
                            for (int k = 1; k < steps; ++k) {
                                ring.push_back(vertex(a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps));
                            }
                            extra = true;
                        }
                    }
                    if (!extra) {
                        // Split along the diagonal that better follows the surface at the centre.
                        const float centre = (terrainHeight(layout, x0 + (static_cast<float>(hx) + 0.5f * s) * unit,
                                                            z0 + (static_cast<float>(hz) + 0.5f * s) * unit) -
                                              layout.terrainOrigin.y) / kTerrainScale;
                        const float d02 = std::fabs(0.5f * (heightOf(ring[0]) + heightOf(ring[2])) - centre);
                        const float d13 = std::fabs(0.5f * (heightOf(ring[1]) + heightOf(ring[3])) - centre);
                        if (d02 <= d13) {
                            triangle(ring[0], ring[1], ring[2]);
                            triangle(ring[0], ring[2], ring[3]);
                        } else {
                            triangle(ring[1], ring[2], ring[3]);
                            triangle(ring[1], ring[3], ring[0]);
                        }
                    } else {
                        const uint32_t centre = vertex(hx + s / 2, hz + s / 2);
                        for (size_t k = 0; k < ring.size(); ++k) {
                            triangle(centre, ring[k], ring[(k + 1) % ring.size()]);
                        }
                    }
                }
            }
        }
    }
    return part;
}

}  // namespace quarn::levelgen
