/*
 * Implements the matrix and direction helpers over GLM's column-major types. rotate, lookAt and
 * perspective build transforms by hand, poseToMatrix turns a unit quaternion and a position into a
 * matrix, and extractEulerAngles reads three angles back. interpolatePose uses split to take each
 * matrix apart into a quaternion and per-axis scales before blending them. slerpDirection blends
 * unit vectors along a great circle. No state is kept between calls.
 */
#include "base/math.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace quarn {

mat4 rotate(const mat4& m, float angle, const vec3& axis) {
    // The axis is normalised here, so callers may pass it at any nonzero length.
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
    // Each result column is M times one column of R, which makes the product M·R; with m the
    // identity and angle π/2 about z (c=0, s=1, t=1), r[0] is (0,1,0), so the new x axis is m[1].
    mat4 result(1.0f);
    for (int i = 0; i < 3; ++i) {
        result[i] = m[0] * r[i][0] + m[1] * r[i][1] + m[2] * r[i][2];
    }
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
    view[3] = vec4(-glm::dot(s, eye), -glm::dot(u, eye), glm::dot(f, eye), 1.0f);
    return view;
}

mat4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane) {
    const float h = std::tan(fovRadians / 2.0f);
    mat4 p(0.0f);
    p[0][0] = 1.0f / (aspect * h);
    p[1][1] = 1.0f / h;
    p[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    // Clip w becomes minus the eye depth; with near 1 and far 3, p[2][2] = -2 and p[3][2] = -3, so
    // eye z = -1 maps to -1 and z = -3 gives 6-3 = 3 over w = 3, that is 1.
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
    // sy is the sine of the second angle, read from column 2, row 0; cy is its cosine, never
    // negative because it comes from the square root.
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
    const double a1 = std::atan2(static_cast<double>(sy), static_cast<double>(cy));
    return vec3(static_cast<float>(a0), static_cast<float>(a1), static_cast<float>(a2));
}

namespace {

// A model matrix's rotation and per-axis scale; a mirrored basis keeps its mirror in the
// scale of x, so that the rotation stays proper.
struct RotationAndScale {
    glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    vec3 scale = vec3(1.0f);
};

RotationAndScale split(const mat4& m) {
    RotationAndScale result;
    glm::mat3 basis(m);
    // Scales are the lengths of the upper-left 3×3 columns; a negative determinant moves the
    // mirror into x, and a zero-length column is left undivided.
    result.scale = vec3(glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2]));
    if (glm::determinant(basis) < 0.0f) {
        result.scale.x = -result.scale.x;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (result.scale[axis] != 0.0f) {
            basis[axis] /= result.scale[axis];
        }
    }
    result.rotation = glm::quat_cast(basis);
    return result;
}

}  // namespace

mat4 interpolatePose(const mat4& from, const mat4& to, float t) {
    if (t <= 0.0f) {
        return from;
    }
    if (t >= 1.0f || from == to) {
        return to;
    }
    const RotationAndScale a = split(from);
    RotationAndScale b = split(to);
    // The shorter way round.
    if (glm::dot(a.rotation, b.rotation) < 0.0f) {
        b.rotation = -b.rotation;
    }
    const glm::mat3 rotation = glm::mat3_cast(glm::slerp(a.rotation, b.rotation, t));
    const vec3 scale = glm::mix(a.scale, b.scale, t);
    mat4 m(1.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // Each column is the blended rotation column times its blended scale, so ends with a
        // negative x scale stay mirrored.
        m[axis] = vec4(rotation[axis] * scale[axis], 0.0f);
    }
    m[3] = vec4(glm::mix(vec3(from[3]), vec3(to[3]), t), 1.0f);
    return m;
}

vec3 slerpDirection(const vec3& from, const vec3& to, float t) {
    if (t <= 0.0f) {
        return from;
    }
    if (t >= 1.0f || from == to) {
        return to;
    }
    const float cosine = glm::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // Nearly parallel (or exactly opposite, where no circle is singled out): a straight
    // blend, normalised, is as good.
    if (angle < 1.0e-4f || angle > 3.14159f) {
        const vec3 blend = glm::mix(from, to, t);
        const float length = glm::length(blend);
        // Exactly opposite directions blended at t = 0.5 cancel to zero length, and then `to` is
        // returned instead.
        return length > 0.0f ? blend / length : to;
    }
    const float sine = std::sin(angle);
    // From (1,0,0) to (0,1,0) at t = 0.5: the angle is π/2 and the sine is 1, and both weights are
    // sin(π/4) ≈ 0.707, giving (0.707, 0.707, 0).
    return (std::sin((1.0f - t) * angle) * from + std::sin(t * angle) * to) / sine;
}

}  // namespace quarn
