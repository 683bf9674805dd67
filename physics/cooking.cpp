/*
 * Turns caller vertex and index arrays into a flat byte stream and rebuilds a TriangleMesh from
 * that stream. cookTriangleMesh reads the strided input, welds vertices by grid cell, drops
 * triangles that collapse or repeat, optionally compacts the vertex list, then writes a three-word
 * header followed by float triples and index triples. createTriangleMesh checks that header
 * against the exact byte length, copies the arrays back and rejects any out-of-range index before
 * Physics takes ownership of the mesh. Both sides share the header layout and magic value, so a
 * change to one must be mirrored in the other.
 */
#include "physics/cooking.h"

#include "physics/engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>

namespace quarn::physics {

namespace {

// "QTM1": our cooked triangle mesh, then vertex count, triangle count, the vertices as
// float triples and the indices as uint32 triples, all in host byte order.
constexpr uint32_t kCookedMagic = 0x314d5451u;
// Three uint32 words (magic, vertex count, triangle count); the vertex floats start right after
// them.
constexpr size_t kHeaderBytes = 3 * sizeof(uint32_t);

// Bits of CookingParams::meshPreprocessFlags; the default value 7 sets all three.
constexpr uint32_t kWeldVertices = 1;
constexpr uint32_t kRemoveUnreferenced = 2;
constexpr uint32_t kRemoveDuplicatedTriangles = 4;

// Grid cell of a point, measured in units of the weld tolerance.
struct CellKey {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const CellKey& k) const {
        return static_cast<size_t>(k.x * 73856093ll ^ k.y * 19349663ll ^ k.z * 83492791ll);
    }
};

// Appends count raw values of T to out as bytes; used for the header, each vertex and the whole
// index array.
template <typename T>
void append(std::vector<uint8_t>& out, const T* data, size_t count) {
    const size_t at = out.size();
    out.resize(at + count * sizeof(T));
    std::memcpy(out.data() + at, data, count * sizeof(T));
}

}  // namespace

// Every length must be finite and non-negative and the tradeoff must lie in [0, 1]; a NaN tradeoff
// fails both comparisons, so it is rejected too.
bool CookingParams::isValid() const {
    return std::isfinite(skinWidth) && skinWidth >= 0.0f && std::isfinite(areaTestEpsilon) &&
           areaTestEpsilon >= 0.0f && std::isfinite(meshWeldTolerance) &&
           meshWeldTolerance >= 0.0f && meshSizePerformanceTradeoff >= 0.0f &&
           meshSizePerformanceTradeoff <= 1.0f;
}

Cooking::Cooking(Foundation* foundation, const CookingParams& params)
    : foundation(foundation), params(params) {
    // Counted in the foundation so Foundation::release refuses while this object lives; the
    // destructor takes the count back.
    foundation->addObject();
}

Cooking::~Cooking() { foundation->removeObject(); }

void Cooking::release() {
    // Logged before deletion so a test can check the shutdown order through releaseLog.
    releaseLogAppend("cooking");
    delete this;
}

bool Cooking::cookTriangleMesh(const TriangleMeshDesc& desc, std::vector<uint8_t>& out) const {
    // Cleared first and filled only at the very end, so every false return leaves out empty.
    out.clear();
    // Strides below 12 bytes would make consecutive records overlap; larger strides skip
    // interleaved data.
    if (desc.points == nullptr || desc.triangles == nullptr || desc.pointCount == 0 ||
        desc.triangleCount == 0 || desc.pointStride < 3 * sizeof(float) ||
        desc.triangleStride < 3 * sizeof(uint32_t)) {
        return false;
    }

    // Read the vertices, welding those that fall into the same weld-tolerance cell.
    const auto* pointBytes = reinterpret_cast<const uint8_t*>(desc.points);
    std::vector<Vec3> vertices;
    vertices.reserve(desc.pointCount);
    // Maps each input vertex index to its slot in vertices, so welded duplicates share one slot.
    std::vector<uint32_t> remap(desc.pointCount, 0);
    // A zero tolerance turns welding off even with the flag set, which also keeps the divisions
    // below away from zero.
    const bool weld = (params.meshPreprocessFlags & kWeldVertices) != 0 && params.meshWeldTolerance > 0.0f;
    std::unordered_map<CellKey, uint32_t, CellHash> cells;
    for (uint32_t i = 0; i < desc.pointCount; ++i) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(xyz, pointBytes + static_cast<size_t>(i) * desc.pointStride, sizeof(xyz));
        const Vec3 p(xyz[0], xyz[1], xyz[2]);
        // One NaN or infinite coordinate rejects the whole mesh.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return false;
        }
        if (weld) {
            // Points in the same cell merge into the first one seen: with tolerance 0.001, x =
            // 0.0012 and x = 0.0019 both fall in cell 1, while 0.0009 and 0.0011 fall in cells 0
            // and 1 and stay apart.
            const CellKey key{static_cast<int64_t>(std::floor(p.x / params.meshWeldTolerance)),
                              static_cast<int64_t>(std::floor(p.y / params.meshWeldTolerance)),
                              static_cast<int64_t>(std::floor(p.z / params.meshWeldTolerance))};
            const auto found = cells.find(key);
            if (found != cells.end()) {
                remap[i] = found->second;
                continue;
            }
            cells.emplace(key, static_cast<uint32_t>(vertices.size()));
        }
        remap[i] = static_cast<uint32_t>(vertices.size());
        vertices.push_back(p);
    }

    // Read the triangles; drop the degenerate ones and, if asked, repeats of earlier ones.
    const auto* triangleBytes = reinterpret_cast<const uint8_t*>(desc.triangles);
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(desc.triangleCount) * 3);
    std::set<std::array<uint32_t, 3>> seen;
    for (uint32_t t = 0; t < desc.triangleCount; ++t) {
        uint32_t tri[3] = {0, 0, 0};
        std::memcpy(tri, triangleBytes + static_cast<size_t>(t) * desc.triangleStride, sizeof(tri));
        // Checked against the input count before the remap lookup, because remap is sized by that
        // count.
        if (tri[0] >= desc.pointCount || tri[1] >= desc.pointCount || tri[2] >= desc.pointCount) {
            return false;
        }
        const uint32_t a = remap[tri[0]];
        const uint32_t b = remap[tri[1]];
        const uint32_t c = remap[tri[2]];
        // A triangle whose corners welded together, or that repeated an index in the input, has no
        // area and is dropped.
        if (a == b || b == c || a == c) {
            continue;
        }
        if (params.meshPreprocessFlags & kRemoveDuplicatedTriangles) {
            // Sorting makes the key ignore order and winding: (2,0,1) and (1,0,2) both become
            // {0,1,2}, so the later one is dropped.
            std::array<uint32_t, 3> sorted{a, b, c};
            std::sort(sorted.begin(), sorted.end());
            if (!seen.insert(sorted).second) {
                continue;
            }
        }
        indices.insert(indices.end(), {a, b, c});
    }
    // If every triangle was dropped there is no mesh; createTriangleMesh would reject zero
    // triangles anyway.
    if (indices.empty()) {
        return false;
    }

    if (params.meshPreprocessFlags & kRemoveUnreferenced) {
        // Vertices are renumbered in order of first use in indices, and those used only by dropped
        // triangles vanish; indices 3,1,3 become 0,1,0.
        std::vector<uint32_t> compact(vertices.size(), UINT32_MAX);
        std::vector<Vec3> used;
        used.reserve(vertices.size());
        for (uint32_t& index : indices) {
            if (compact[index] == UINT32_MAX) {
                compact[index] = static_cast<uint32_t>(used.size());
                used.push_back(vertices[index]);
            }
            index = compact[index];
        }
        vertices.swap(used);
    }

    const uint32_t header[3] = {kCookedMagic, static_cast<uint32_t>(vertices.size()),
                                static_cast<uint32_t>(indices.size() / 3)};
    out.reserve(kHeaderBytes + vertices.size() * sizeof(Vec3) + indices.size() * sizeof(uint32_t));
    append(out, header, 3);
    // Each Vec3 is written as three floats, so the stream does not depend on Vec3's size or
    // padding.
    for (const Vec3& v : vertices) {
        const float xyz[3] = {v.x, v.y, v.z};
        append(out, xyz, 3);
    }
    append(out, indices.data(), indices.size());
    return true;
}

TriangleMesh::TriangleMesh(Physics* owner, std::vector<Vec3> vertices, std::vector<uint32_t> indices)
    : owner(owner), vertices(std::move(vertices)), indices(std::move(indices)) {}

TriangleMesh::~TriangleMesh() = default;

// Erasing it from the owner's list deletes this object; it must not be touched after the call.
void TriangleMesh::release() { owner->destroy(this); }

TriangleMesh* Physics::createTriangleMesh(const std::vector<uint8_t>& cooked) {
    if (cooked.size() < kHeaderBytes) {
        return nullptr;
    }
    uint32_t header[3] = {0, 0, 0};
    std::memcpy(header, cooked.data(), kHeaderBytes);
    const size_t vertexBytes = static_cast<size_t>(header[1]) * 3 * sizeof(float);
    const size_t indexBytes = static_cast<size_t>(header[2]) * 3 * sizeof(uint32_t);
    // The exact length catches truncated or padded buffers: 4 vertices and 2 triangles need 12 +
    // 48 + 24 = 84 bytes.
    if (header[0] != kCookedMagic || header[1] == 0 || header[2] == 0 ||
        cooked.size() != kHeaderBytes + vertexBytes + indexBytes) {
        return nullptr;
    }
    std::vector<Vec3> vertices(header[1]);
    for (uint32_t i = 0; i < header[1]; ++i) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(xyz, cooked.data() + kHeaderBytes + static_cast<size_t>(i) * sizeof(xyz), sizeof(xyz));
        vertices[i] = Vec3(xyz[0], xyz[1], xyz[2]);
    }
    std::vector<uint32_t> indices(static_cast<size_t>(header[2]) * 3);
    std::memcpy(indices.data(), cooked.data() + kHeaderBytes + vertexBytes, indexBytes);
    // Indices are checked after copying but before Physics takes ownership, so a bad index leaves
    // nothing behind.
    for (uint32_t index : indices) {
        if (index >= header[1]) {
            return nullptr;
        }
    }
    meshes.push_back(std::make_unique<TriangleMesh>(this, std::move(vertices), std::move(indices)));
    return meshes.back().get();
}

}  // namespace quarn::physics
