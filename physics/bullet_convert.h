// Private to physics/: conversions between our value types and Bullet's.
#pragma once

#include "physics/types.h"

#include <btBulletDynamicsCommon.h>

namespace quarn::physics {

inline btVector3 toBullet(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBullet(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBullet(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBullet(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }
// Bullet's btTransform takes the rotation first and the origin second, while Transform here is
// built position first.
inline btTransform toBullet(const Transform& t) { return btTransform(toBullet(t.q), toBullet(t.p)); }
inline Transform fromBullet(const btTransform& t) {
    // getRotation rebuilds the quaternion from the basis matrix, so a round trip can return the
    // negated quaternion or one rounded slightly; both give the same rotation.
    return Transform(fromBullet(t.getOrigin()), fromBullet(t.getRotation()));
}

}  // namespace quarn::physics
