// The shape of a collision volume, as a small value: plane, sphere, box or a scaled
// triangle mesh. Holds no resources; the triangle mesh it names is owned by Physics.
#pragma once

#include "physics/types.h"

namespace quarn::physics {

class TriangleMesh;

enum class GeometryType { Invalid, Plane, Sphere, Box, TriangleMesh };

struct Geometry {
    GeometryType type = GeometryType::Invalid;
    float radius = 0.0f;                    // sphere, metres
    Vec3 halfExtents{0.0f, 0.0f, 0.0f};     // box, metres
    TriangleMesh* mesh = nullptr;           // triangle mesh, not owned
    float meshScale = 1.0f;                 // uniform scale applied to the mesh's vertices

    // The plane x = 0 of the actor's frame; the solid side is x < 0, the normal +x.
    static Geometry plane();
    static Geometry sphere(float radius);
    static Geometry box(const Vec3& halfExtents);
    static Geometry triangleMesh(TriangleMesh* mesh, float scale = 1.0f);

    // False for a non-positive size or scale, a non-finite value or a missing mesh.
    bool isValid() const;
};

}  // namespace quarn::physics
