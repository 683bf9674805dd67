// Mesh cooking: turns vertex and index arrays into a compact byte stream that Physics
// makes a TriangleMesh from. Cooking is made by initPhysics/createCooking and released
// with release(); the meshes belong to Physics.
#pragma once

#include "physics/types.h"

#include <cstdint>
#include <vector>

namespace quarn::physics {

class Foundation;
class Physics;

struct TriangleMeshDesc {
    const float* points = nullptr;      // x, y, z floats per vertex
    uint32_t pointCount = 0;
    uint32_t pointStride = 12;          // bytes from one vertex to the next
    const uint32_t* triangles = nullptr;  // three vertex indices per triangle
    uint32_t triangleCount = 0;
    uint32_t triangleStride = 12;       // bytes from one triangle to the next
};

// Cooking settings for the default tolerances scale (lengths in metres).
struct CookingParams {
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    // Weld vertices (1), remove unreferenced vertices (2), remove duplicated triangles (4).
    uint32_t meshPreprocessFlags = 7;
    float meshWeldTolerance = 0.001f;
    float meshSizePerformanceTradeoff = 0.55f;

    bool isValid() const;
};

class Cooking {
public:
    Cooking(Foundation* foundation, const CookingParams& params);
    ~Cooking();
    Cooking(const Cooking&) = delete;
    Cooking& operator=(const Cooking&) = delete;

    // Validates the arrays, welds vertices closer than the weld tolerance, drops degenerate
    // and duplicated triangles and writes the result to out. False (out empty) on null
    // arrays, zero counts, strides too small or indices out of range.
    bool cookTriangleMesh(const TriangleMeshDesc& desc, std::vector<uint8_t>& out) const;

    const CookingParams& getParams() const { return params; }
    void release();

private:
    Foundation* foundation = nullptr;
    CookingParams params;
};

// A cooked triangle mesh in its own (unscaled) frame. Owned by Physics; geometries and
// shapes hold plain pointers; each shape builds its own scaled collision tree from it.
class TriangleMesh {
public:
    TriangleMesh(Physics* owner, std::vector<Vec3> vertices, std::vector<uint32_t> indices);
    ~TriangleMesh();
    TriangleMesh(const TriangleMesh&) = delete;
    TriangleMesh& operator=(const TriangleMesh&) = delete;

    uint32_t getNbVertices() const { return static_cast<uint32_t>(vertices.size()); }
    uint32_t getNbTriangles() const { return static_cast<uint32_t>(indices.size() / 3); }
    const std::vector<Vec3>& getVertices() const { return vertices; }
    const std::vector<uint32_t>& getIndices() const { return indices; }

    // Frees the mesh now instead of with its Physics; only valid once no shape uses it.
    void release();

private:
    Physics* owner = nullptr;
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace quarn::physics
