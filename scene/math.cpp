/*
 * Builds the 4x4 matrices the scene uses (a rotation applied to an existing matrix, a view, a
 * perspective projection, and a pose from quaternion parts and a position) and reads three angles
 * back out of a rotation. The functions share no state, so they can be called in any order. All
 * matrices are indexed [column][row].
 */
#include "scene/math.h"

#include <cmath>

namespace quarn {

mat4 rotate(const mat4& m, float angle, const vec3& axis) {
    // The axis is divided by its length, so any nonzero length gives the same rotation.
    const vec3 a = axis / std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const float x = a.x;
    const float y = a.y;
    const float z = a.z;

    // r[column][row]
    const float r[3][3] = {
        {t * x * x + c, t * x * y + s * z, t * x * z - s * y},
        {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
        {t * x * z + s * y, t * y * z - s * x, t * z * z + c},
    };
    mat4 result(1.0f);
    for (int i = 0; i < 3; ++i) {
        // Column i is m times column i of r, so the result is m * R: the rotation happens in m's
        // own frame, before m.
        result[i] = m[0] * r[i][0] + m[1] * r[i][1] + m[2] * r[i][2];
    }
    // The translation column is copied unchanged, so the object turns in place.
    result[3] = m[3];
    return result;
}

mat4 lookAt(const vec3& eye, const vec3& centre, const vec3& up) {
    const vec3 f = glm::normalize(centre - eye);
    const vec3 s = glm::normalize(glm::cross(f, up));
    const vec3 u = glm::cross(s, f);
    mat4 view(1.0f);
    view[0] = vec4(s.x, u.x, -f.x, 0.0f);
    view[1] = vec4(s.y, u.y, -f.y, 0.0f);
    view[2] = vec4(s.z, u.z, -f.z, 0.0f);
    // Example: eye (0,0,5) looking at the origin gives f = (0,0,-1), so the z translation is
    // dot(f, eye) = -5, which moves the eye to the origin.
    view[3] = vec4(-glm::dot(s, eye), -glm::dot(u, eye), glm::dot(f, eye), 1.0f);
    return view;
}

mat4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane) {
    const float h = std::tan(fovRadians / 2.0f);
    mat4 p(0.0f);
    p[0][0] = 1.0f / (aspect * h);
    p[1][1] = 1.0f / h;
    p[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    // This puts -z (eye space) into w for the perspective divide, which maps nearPlane to -1 and
    // farPlane to +1.
    p[2][3] = -1.0f;
    p[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return p;
}

mat4 poseToMatrix(float x, float y, float z, float w, const vec3& p) {
    mat4 m(1.0f);
    m[0] = vec4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f);
    m[1] = vec4(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f);
    m[2] = vec4(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f);
    m[3] = vec4(p, 1.0f);
    return m;
}

vec3 extractEulerAngles(const mat4& m) {
    const float sy = -m[2][0];
    const float cy = std::sqrt(1.0f - sy * sy);
    double a0 = 0.0;
    double a2 = 0.0;
    // Near ±90° about the second axis the first and third angles share one degree of
    // freedom (gimbal lock); the first is then taken as 0.
    if (std::fabs(cy) > 0.00001f) {
        a0 = std::atan2(static_cast<double>(m[1][0]), static_cast<double>(m[0][0]));
        a2 = std::atan2(static_cast<double>(m[2][1]), static_cast<double>(m[2][2]));
    } else {
        a0 = std::atan2(0.0, 1.0);
        a2 = std::atan2(static_cast<double>(-m[1][2]), static_cast<double>(m[1][1]));
    }
    // cy is never negative, so the middle angle stays within ±90°. The identity matrix gives
    // (0,0,0).
    const double a1 = std::atan2(static_cast<double>(sy), static_cast<double>(cy));
    return vec3(static_cast<float>(a0), static_cast<float>(a1), static_cast<float>(a2));
}

}  // namespace quarn
