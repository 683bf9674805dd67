#include "scene/terrain_height.h"

#include <algorithm>
#include <cmath>

#include "gfx/model.h"
#include "scene/geometry.h"

namespace quarn::scene {

namespace {

// A few triangles a cell on the level's ground (about a metre a triangle on the track, far
// coarser away from it), so a query tests only a handful.
constexpr float kCellSize = 4.0f;  // metres

}  // namespace

TerrainHeight::TerrainHeight(const Geometry& ground) {
    vec2 low(0.0f);
    vec2 high(0.0f);
    for (const std::unique_ptr<Mesh>& mesh : ground.model->meshes) {
        const std::vector<float>& p = mesh->positions;
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            vec3 corners[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                const size_t v = 3 * static_cast<size_t>(mesh->indices[i + k]);
                valid = valid && v + 2 < p.size();
                if (valid) {
                    corners[k] = vec3(ground.modelMatrix * vec4(p[v], p[v + 1], p[v + 2], 1.0f));
                }
            }
            if (!valid) {
                continue;
            }
            for (const vec3& c : corners) {
                const vec2 xz(c.x, c.z);
                low = triangles.empty() ? xz : glm::min(low, xz);
                high = triangles.empty() ? xz : glm::max(high, xz);
            }
            triangles.push_back({corners[0], corners[1], corners[2]});
        }
    }
    if (triangles.empty()) {
        return;
    }
    origin = low;
    columns = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / kCellSize)));
    rows = std::max(1, static_cast<int>(std::ceil((high.y - low.y) / kCellSize)));
    cells.resize(static_cast<size_t>(columns) * rows);
    const auto cellOf = [&](float value, float start, int count) {
        return std::clamp(static_cast<int>((value - start) / kCellSize), 0, count - 1);
    };
    for (uint32_t t = 0; t < triangles.size(); ++t) {
        const Triangle& tri = triangles[t];
        const float minX = std::min({tri.a.x, tri.b.x, tri.c.x});
        const float maxX = std::max({tri.a.x, tri.b.x, tri.c.x});
        const float minZ = std::min({tri.a.z, tri.b.z, tri.c.z});
        const float maxZ = std::max({tri.a.z, tri.b.z, tri.c.z});
        for (int j = cellOf(minZ, origin.y, rows); j <= cellOf(maxZ, origin.y, rows); ++j) {
            for (int i = cellOf(minX, origin.x, columns); i <= cellOf(maxX, origin.x, columns); ++i) {
                cells[static_cast<size_t>(j) * columns + i].push_back(t);
            }
        }
    }
}

bool TerrainHeight::heightAt(float x, float z, float* height) const {
    if (cells.empty()) {
        return false;
    }
    const float u = (x - origin.x) / kCellSize;
    const float v = (z - origin.y) / kCellSize;
    if (u < 0.0f || v < 0.0f || u >= static_cast<float>(columns) || v >= static_cast<float>(rows)) {
        return false;
    }
    const std::vector<uint32_t>& cell = cells[static_cast<size_t>(v) * columns + static_cast<size_t>(u)];
    bool found = false;
    for (const uint32_t t : cell) {
        const Triangle& tri = triangles[t];
        // Barycentric coordinates of (x, z) in the triangle seen from above; a point on a
        // shared edge belongs to both neighbours, which agree there.
        const vec2 a(tri.a.x, tri.a.z);
        const vec2 e1 = vec2(tri.b.x, tri.b.z) - a;
        const vec2 e2 = vec2(tri.c.x, tri.c.z) - a;
        const vec2 d = vec2(x, z) - a;
        const float det = e1.x * e2.y - e1.y * e2.x;
        if (std::fabs(det) < 1e-9f) {
            continue;  // a wall seen edge-on from above has no height of its own here
        }
        const float s = (d.x * e2.y - d.y * e2.x) / det;
        const float t2 = (e1.x * d.y - e1.y * d.x) / det;
        constexpr float kEdge = -1e-5f;  // a rounding's width, so no seam lets a point through
        if (s < kEdge || t2 < kEdge || s + t2 > 1.0f - kEdge) {
            continue;
        }
        const float y = tri.a.y + s * (tri.b.y - tri.a.y) + t2 * (tri.c.y - tri.a.y);
        *height = found ? std::max(*height, y) : y;
        found = true;
    }
    return found;
}

}  // namespace quarn::scene
