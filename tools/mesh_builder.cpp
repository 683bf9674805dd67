/*
 * Fills MeshPart's parallel arrays of positions, normals and UVs plus a flat triangle index list,
 * and appends closed shapes to a part through those two primitives. Each shape function first
 * records the part's current vertex count and offsets its indices from it, so any number of shapes
 * can be stacked in one part without clashing. The whole-part operations (transform,
 * smoothNormals, setAllUvs) touch every vertex added so far, so they must come after the shapes
 * they are meant to affect and before any that should be left alone.
 */
#include "tools/mesh_builder.h"

#include <cmath>
#include <map>
#include <tuple>

namespace quarn::levelgen {
namespace {
// Float approximation of pi; the angle steps below all derive from it, so pole and seam points
// come out very near, not exactly at, their ideal places.
constexpr float kPi = 3.14159265f;
}

// Pushes onto all three arrays together, keeping them the same length; the returned index is the
// new vertex's slot, e.g. 0 for the first vertex of an empty part.
uint32_t MeshPart::addVertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
}

// Appends only the three indices; winding order decides the front face, so callers pass them
// counter-clockwise as seen from outside.
void MeshPart::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The upper-left 3x3 of the matrix carries the rotation alone, so normals turn but are not shifted
// by the translation column.
void MeshPart::transform(const glm::mat4& m) {
    const glm::mat3 r(m);
    for (glm::vec3& p : positions) {
        p = glm::vec3(m * glm::vec4(p, 1.0f));
    }
    for (glm::vec3& n : normals) {
        n = glm::normalize(r * n);
    }
}

// The face normal is the unnormalised cross product, whose length is twice the triangle's area,
// which is what makes the mean area-weighted.
void MeshPart::smoothNormals() {
    // Vertices on a UV seam share a position but not an index: group them by position (0.1 mm).
    std::map<std::tuple<long, long, long>, glm::vec3> sums;
    auto key = [](const glm::vec3& p) {
        // Positions scaled by 1e4 and rounded: x = 1.23456 gives 12346, so points within about
        // 0.05 mm of each other fall in one bucket.
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    // The i + 2 bound stops at the last complete triple, so a trailing partial triangle is
    // ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3& a = positions[indices[i]];
        const glm::vec3& b = positions[indices[i + 1]];
        const glm::vec3& c = positions[indices[i + 2]];
        const glm::vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) {
            sums[key(positions[indices[i + k]])] += n;
        }
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 s = sums[key(positions[i])];
        // A position whose faces sum to zero (unused, or only degenerate triangles) keeps its old
        // normal rather than becoming NaN.
        if (glm::dot(s, s) > 0.0f) {
            normals[i] = glm::normalize(s);
        }
    }
}

// Each face gets four vertices of its own, 24 for the box, so the normals stay flat and the edges
// sharp.
void addBox(MeshPart& part, const glm::vec3& centre, const glm::vec3& h, float uvScale) {
    // Each face: outward normal and the two in-plane axes (u right, v up seen from outside).
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        const glm::vec3 n = f[0];
        const glm::vec3 u = f[1];
        const glm::vec3 v = f[2];
        // Multiplying the unit axis by the half extents picks one component, e.g. n = (1,0,0) with
        // h = (2,1,3) puts the face centre 2 along x.
        const glm::vec3 c = centre + n * h;
        const glm::vec3 du = u * h;
        const glm::vec3 dv = v * h;
        const uint32_t a = part.addVertex(c - du - dv, n, glm::vec2(0.0f, 0.0f));
        const uint32_t b = part.addVertex(c + du - dv, n, glm::vec2(uvScale, 0.0f));
        const uint32_t d = part.addVertex(c + du + dv, n, glm::vec2(uvScale, uvScale));
        const uint32_t e = part.addVertex(c - du + dv, n, glm::vec2(0.0f, uvScale));
        // In every face row u x v equals n, so (a, b, d) and (a, d, e) wind counter-clockwise seen
        // from outside.
        part.addTriangle(a, b, d);
        part.addTriangle(a, d, e);
    }
}

// Lays out (rings + 1) by (segments + 1) vertices; the last column repeats the first so the
// texture can run to uvScale.x at the seam. Normals are the unit directions, not the shape's true
// surface normals.
void addBlob(MeshPart& part, const glm::vec3& centre, int rings, int segments,
             const std::function<glm::vec3(const glm::vec3&)>& surfacePoint, glm::vec2 uvScale) {
    const uint32_t first = static_cast<uint32_t>(part.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);  // from +z down
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            const glm::vec2 uv(static_cast<float>(s) / static_cast<float>(segments) * uvScale.x,
                               (1.0f - static_cast<float>(r) / static_cast<float>(rings)) * uvScale.y);
            part.addVertex(centre + surfacePoint(dir), dir, uv);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = first + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(s);
            const uint32_t b = a + stride;
            // Every vertex of ring 0 sits on the pole, so the triangle that would use two of them
            // is degenerate and skipped; the same holds for the south pole on the last ring.
            if (r != 0) {
                part.addTriangle(a, b, a + 1);
            }
            if (r != rings - 1) {
                part.addTriangle(a + 1, b, b + 1);
            }
        }
    }
}

// Each face builds (cellsPerFace + 1) squared vertices of its own, so the cube edges are seams
// with duplicated positions.
void addCubeBlob(MeshPart& part, const glm::vec3& centre, int cellsPerFace,
                 const std::function<glm::vec3(const glm::vec3&)>& surfacePoint, float meanRadius,
                 float texturesPerMetre) {
    // Each face: outward axis and the two in-face axes (u, v, counter-clockwise seen from outside).
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    const float quarter = 0.25f * kPi;
    for (int f = 0; f < 6; ++f) {
        const glm::vec3 n = faces[f][0];
        const glm::vec3 u = faces[f][1];
        const glm::vec3 v = faces[f][2];
        const uint32_t first = static_cast<uint32_t>(part.positions.size());
        for (int j = 0; j <= cellsPerFace; ++j) {
            for (int i = 0; i <= cellsPerFace; ++i) {
                // Equal angles, not equal steps on the cube, keep the cells alike in size.
                const float a = quarter * (2.0f * static_cast<float>(i) / static_cast<float>(cellsPerFace) - 1.0f);
                const float b = quarter * (2.0f * static_cast<float>(j) / static_cast<float>(cellsPerFace) - 1.0f);
                const glm::vec3 dir = glm::normalize(n + std::tan(a) * u + std::tan(b) * v);
                // Arc length on the mean sphere, and a different offset per face so that the
                // faces do not repeat one another.
                const glm::vec2 uv = glm::vec2(a, b) * (meanRadius * texturesPerMetre) +
                                     glm::vec2(0.37f, 0.61f) * static_cast<float>(f);
                part.addVertex(centre + surfacePoint(dir), dir, uv);
            }
        }
        const uint32_t stride = static_cast<uint32_t>(cellsPerFace + 1);
        for (int j = 0; j < cellsPerFace; ++j) {
            for (int i = 0; i < cellsPerFace; ++i) {
                const uint32_t a = first + static_cast<uint32_t>(j) * stride + static_cast<uint32_t>(i);
                part.addTriangle(a, a + 1, a + stride + 1);
                part.addTriangle(a, a + stride + 1, a + stride);
            }
        }
    }
}

void addCapsule(MeshPart& part, const glm::vec3& centre, float radius, float cylinder, int rings, int segments) {
    // The capsule is a blob whose upper half is lifted and lower half dropped by half the
    // cylinder, so the rings across the equator stretch into the straight part; radius 0.3 and
    // cylinder 1 give 1.6 in all.
    addBlob(part, centre, rings, segments, [&](const glm::vec3& d) {
        return d * radius + glm::vec3(0.0f, 0.0f, d.z >= 0.0f ? 0.5f * cylinder : -0.5f * cylinder);
    });
}

void addTorus(MeshPart& part, const glm::vec3& centre, const glm::vec3& axis, float majorRadius,
              float minorRadius, int majorSegments, int minorSegments, glm::vec2 uvScale) {
    const glm::vec3 w = glm::normalize(axis);
    // The helper axis is swapped when w is close to y so the cross product never nears zero
    // length.
    const glm::vec3 helper = std::fabs(w.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, w));
    const glm::vec3 v = glm::cross(w, u);
    const uint32_t first = static_cast<uint32_t>(part.positions.size());
    // Ring i = majorSegments repeats ring 0 in position, giving the seam its own UVs up to
    // uvScale.
    for (int i = 0; i <= majorSegments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(majorSegments);
        const glm::vec3 radial = u * std::cos(a) + v * std::sin(a);
        for (int j = 0; j <= minorSegments; ++j) {
            const float b = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(minorSegments);
            const glm::vec3 n = radial * std::cos(b) + w * std::sin(b);
            const glm::vec3 p = centre + radial * majorRadius + n * minorRadius;
            const glm::vec2 uv(static_cast<float>(i) / static_cast<float>(majorSegments) * uvScale.x,
                               static_cast<float>(j) / static_cast<float>(minorSegments) * uvScale.y);
            part.addVertex(p, n, uv);
        }
    }
    const uint32_t stride = static_cast<uint32_t>(minorSegments + 1);
    for (int i = 0; i < majorSegments; ++i) {
        for (int j = 0; j < minorSegments; ++j) {
            const uint32_t a = first + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
            const uint32_t b = a + stride;
            part.addTriangle(a, b, b + 1);
            part.addTriangle(a, b + 1, a + 1);
        }
    }
}

void addCylinder(MeshPart& part, const glm::vec3& a, const glm::vec3& b, float radius, int segments) {
    const glm::vec3 w = glm::normalize(b - a);
    const glm::vec3 helper = std::fabs(w.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, w));
    const glm::vec3 v = glm::cross(w, u);
    const uint32_t first = static_cast<uint32_t>(part.positions.size());
    // Vertices alternate: even indices on the ring at a, odd ones at b, so one quad spans k to k +
    // 3.
    for (int i = 0; i <= segments; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 n = u * std::cos(t) + v * std::sin(t);
        const float s = static_cast<float>(i) / static_cast<float>(segments);
        part.addVertex(a + n * radius, n, glm::vec2(s, 0.0f));
        part.addVertex(b + n * radius, n, glm::vec2(s, 1.0f));
    }
    for (int i = 0; i < segments; ++i) {
        const uint32_t k = first + static_cast<uint32_t>(i) * 2;
        part.addTriangle(k, k + 2, k + 3);
        part.addTriangle(k, k + 3, k + 1);
    }
    // End caps as fans.
    for (int end = 0; end < 2; ++end) {
        const glm::vec3 c = end == 0 ? a : b;
        const glm::vec3 n = end == 0 ? -w : w;
        // Caps use their own vertices with flat normals along the axis instead of sharing the
        // side's radial ones.
        const uint32_t centre = part.addVertex(c, n, glm::vec2(0.5f));
        const uint32_t ring = static_cast<uint32_t>(part.positions.size());
        for (int i = 0; i < segments; ++i) {
            const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            part.addVertex(c + (u * std::cos(t) + v * std::sin(t)) * radius, n,
                           glm::vec2(0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)));
        }
        for (int i = 0; i < segments; ++i) {
            const uint32_t p = ring + static_cast<uint32_t>(i);
            // Wrapping with the modulo closes the fan back to the ring's first vertex without a
            // duplicate.
            const uint32_t q = ring + static_cast<uint32_t>((i + 1) % segments);
            // The cap at a faces -w, so its fan is wound the other way round to stay
            // counter-clockwise seen from outside.
            if (end == 0) {
                part.addTriangle(centre, q, p);
            } else {
                part.addTriangle(centre, p, q);
            }
        }
    }
}

void addExtrudedPolygon(MeshPart& part, const std::vector<glm::vec2>& outline, float thickness,
                        glm::vec2 uvOrigin, glm::vec2 uvSize) {
    const float hz = 0.5f * thickness;
    auto uvOf = [&](const glm::vec2& p) { return uvOrigin + p * uvSize; };
    const size_t n = outline.size();
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? hz : -hz;
        const glm::vec3 normal(0.0f, 0.0f, side == 0 ? 1.0f : -1.0f);
        const uint32_t first = static_cast<uint32_t>(part.positions.size());
        for (const glm::vec2& p : outline) {
            part.addVertex(glm::vec3(p, z), normal, uvOf(p));
        }
        // A fan from the first outline point, which covers the polygon only when every other point
        // is visible from it; fewer than three points give no cap triangles.
        for (size_t i = 1; i + 1 < n; ++i) {
            const uint32_t b = first + static_cast<uint32_t>(i);
            if (side == 0) {
                part.addTriangle(first, b, b + 1);
            } else {
                part.addTriangle(first, b + 1, b);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const glm::vec2 p = outline[i];
        const glm::vec2 q = outline[(i + 1) % n];
        const glm::vec2 e = glm::normalize(q - p);
        // The normal lies to the right of the edge direction: the edge (0,0) to (1,0) gets
        // (0,-1,0), outward for the bottom of a counter-clockwise square.
        const glm::vec3 normal(e.y, -e.x, 0.0f);  // outward for a counter-clockwise outline
        // Each wall gets four vertices of its own so its flat normal is not shared with
        // neighbouring walls.
        const uint32_t a = part.addVertex(glm::vec3(p, hz), normal, uvOf(p));
        const uint32_t b = part.addVertex(glm::vec3(q, hz), normal, uvOf(q));
        const uint32_t c = part.addVertex(glm::vec3(q, -hz), normal, uvOf(q));
        const uint32_t d = part.addVertex(glm::vec3(p, -hz), normal, uvOf(p));
        part.addTriangle(a, d, c);
        part.addTriangle(a, c, b);
    }
}

// Overwrites only vertices already in the part; shapes added afterwards keep their own UVs.
void setAllUvs(MeshPart& part, const glm::vec2& uv) {
    for (glm::vec2& t : part.uvs) {
        t = uv;
    }
}

}  // namespace quarn::levelgen
