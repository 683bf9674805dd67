// Value types shared by the whole physics layer: vectors, rotations and rigid poses.
// Plain values, owned by whoever holds them.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace quarn::physics {

using Vec3 = glm::vec3;
// Double precision, for positions that must not lose precision far from the origin.
using ExtendedVec3 = glm::dvec3;

// A unit quaternion (x, y, z imaginary, w real); the default is no rotation.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quat() = default;
    Quat(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}
    // Rotation by angle radians about a unit axis.
    static Quat fromAxisAngle(float angle, const Vec3& axis);
    // Rotates v by this quaternion.
    Vec3 rotate(const Vec3& v) const;
};

// A rigid pose: rotate by q, then translate by p.
struct Transform {
    Quat q;
    Vec3 p{0.0f, 0.0f, 0.0f};

    Transform() = default;
    explicit Transform(const Vec3& position) : p(position) {}
    Transform(const Vec3& position, const Quat& rotation) : q(rotation), p(position) {}
    // This pose followed by other in its frame: this * other.
    Transform transform(const Transform& other) const;
};

// Shape flags; the game gives every shape simulation, scene query and visualisation (11).
enum ShapeFlag : uint32_t {
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};
using ShapeFlags = uint32_t;
constexpr ShapeFlags kDefaultShapeFlags = kShapeSimulation | kShapeSceneQuery | kShapeVisualization;

// The engine's reference scales: lengths in metres, masses in kilograms, speeds in m/s.
struct TolerancesScale {
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

}  // namespace quarn::physics
