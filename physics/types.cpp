/*
 * Quaternion and pose arithmetic for the physics value types, done through glm, whose quaternion
 * constructor takes w first while Quat stores w last.
 */
#include "physics/types.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace quarn::physics {

Quat Quat::fromAxisAngle(float angle, const Vec3& axis) {
    const Vec3 n = glm::normalize(axis);
    const float s = std::sin(0.5f * angle);
    return Quat(n.x * s, n.y * s, n.z * s, std::cos(0.5f * angle));
}

Vec3 Quat::rotate(const Vec3& v) const {
    const glm::quat q(w, x, y, z);
    return q * v;
}

Transform Transform::transform(const Transform& other) const {
    const glm::quat a(q.w, q.x, q.y, q.z);
    const glm::quat b(other.q.w, other.q.x, other.q.y, other.q.z);
    const glm::quat c = a * b;
    // The position is p plus q applied to other.p; the product a * b applies b's rotation first.
    return Transform(p + q.rotate(other.p), Quat(c.x, c.y, c.z, c.w));
}

}  // namespace quarn::physics
