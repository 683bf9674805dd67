/*
 * Builds Geometry values through factory functions that store their arguments unchecked and leaves
 * the checking to isValid, which Physics::createShape calls before making a shape.
 */
#include "physics/geometry.h"

#include <cmath>

namespace quarn::physics {

namespace {

// Rejects zero, negative, infinite and NaN values.
bool positiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

Geometry Geometry::plane() {
    Geometry g;
    g.type = GeometryType::Plane;
    return g;
}

Geometry Geometry::sphere(float radius) {
    Geometry g;
    g.type = GeometryType::Sphere;
    g.radius = radius;
    return g;
}

Geometry Geometry::box(const Vec3& halfExtents) {
    Geometry g;
    g.type = GeometryType::Box;
    g.halfExtents = halfExtents;
    return g;
}

Geometry Geometry::triangleMesh(TriangleMesh* mesh, float scale) {
    Geometry g;
    g.type = GeometryType::TriangleMesh;
    g.mesh = mesh;
    g.meshScale = scale;
    return g;
}

bool Geometry::isValid() const {
    switch (type) {
    case GeometryType::Plane:
        // A plane has no size parameter, so it is always valid.
        return true;
    case GeometryType::Sphere:
        return positiveFinite(radius);
    case GeometryType::Box:
        return positiveFinite(halfExtents.x) && positiveFinite(halfExtents.y) &&
               positiveFinite(halfExtents.z);
    case GeometryType::TriangleMesh:
        // Only the mesh pointer's presence and the scale are checked; the mesh data itself is not
        // inspected.
        return mesh != nullptr && positiveFinite(meshScale);
    case GeometryType::Invalid:
        break;
    }
    return false;
}

}  // namespace quarn::physics
