// The vector-math conventions the scene, the models and the sound share: GLM's column-major
// mat4 acting on column vectors, angles in radians, and the helpers with their exact formulas.
#pragma once

#include <glm/glm.hpp>

namespace quarn {

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using mat4 = glm::mat4;

// Degrees to radians, as the game has always written it.
constexpr float kDegToRad = 0.017453292f;

// M·R, R the rotation by angle radians about the normalised axis (acts in M's local frame).
mat4 rotate(const mat4& m, float angle, const vec3& axis);
// Right-handed view matrix.
mat4 lookAt(const vec3& eye, const vec3& centre, const vec3& up);
// Right-handed projection mapping depth to -1..1.
mat4 perspective(float fovRadians, float aspect, float nearPlane, float farPlane);
// A rigid pose (unit quaternion x, y, z, w and a position) as a matrix.
mat4 poseToMatrix(float qx, float qy, float qz, float qw, const vec3& position);
// The three angles the scene objects report as their orientation.
vec3 extractEulerAngles(const mat4& m);
// The pose a fraction t (0..1) of the way from one model matrix to another: the position
// linearly, the rotation by slerp, the scale of each axis linearly (no shear). Equal
// matrices, t <= 0 and t >= 1 return an end exactly.
mat4 interpolatePose(const mat4& from, const mat4& to, float t);
// The unit direction a fraction t of the way from one unit direction to another, along the
// great circle between them.
vec3 slerpDirection(const vec3& from, const vec3& to, float t);

}  // namespace quarn
