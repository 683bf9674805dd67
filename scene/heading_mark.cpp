#include "scene/heading_mark.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

#include "gfx/shader.h"
#include "scene/cube.h"
#include "scene/terrain_height.h"

namespace quarn::scene {

namespace {

// Each arm opens this far from the way ahead (radians): a wide chevron reads at a glance.
constexpr float kArmAngle = 0.7f;
// Over the snow, so that it never flickers into it; and flat.
constexpr float kLift = 0.03f;        // metres
constexpr float kThickness = 0.02f;   // metres
// The ground under the hero's feet when there is no ground under a point of the mark.
constexpr float kCentreAboveFeet = 1.35f;  // metres

vec3 onGround(const TerrainHeight& ground, float x, float z, float fallback, float lakeY) {
    float y = fallback;
    ground.heightAt(x, z, &y);
    return vec3(x, std::max(y, lakeY) + kLift, z);
}

}  // namespace

void drawHeadingMark(Shader* shader, Cube& box, const mat4& heroMatrix, const TerrainHeight& ground, float lakeY) {
    const GLint model = glGetUniformLocation(shader->program, "model");
    const GLint tint = glGetUniformLocation(shader->program, "ghostTint");
    if (model == -1 || tint == -1) {
        return;
    }
    const vec3 centre = vec3(heroMatrix[3]);
    vec3 ahead = -vec3(heroMatrix[1]);
    ahead.y = 0.0f;
    if (glm::dot(ahead, ahead) < 1e-8f) {
        return;
    }
    ahead = glm::normalize(ahead);
    const float feet = centre.y - kCentreAboveFeet;
    const vec3 tipXZ = centre + ahead * kHeadingMarkAhead;
    const vec3 tip = onGround(ground, tipXZ.x, tipXZ.z, feet, lakeY);
    glUniform4f(tint, kHeadingMarkTint.r, kHeadingMarkTint.g, kHeadingMarkTint.b, 1.0f);
    for (const float side : {-1.0f, 1.0f}) {
        // The arm runs back from the tip, opened to one side, and lies on the snow end to end.
        const float c = std::cos(kArmAngle);
        const float s = std::sin(kArmAngle) * side;
        const vec3 back(-(ahead.x * c - ahead.z * s), 0.0f, -(ahead.z * c + ahead.x * s));
        const vec3 endXZ = tip + back * kHeadingMarkArm;
        const vec3 end = onGround(ground, endXZ.x, endXZ.z, feet, lakeY);
        const vec3 along = end - tip;
        const vec3 across = glm::normalize(glm::cross(vec3(0.0f, 1.0f, 0.0f), along));
        const vec3 up = glm::normalize(glm::cross(along, across));
        mat4 m(1.0f);
        m[0] = vec4(along, 0.0f);
        m[1] = vec4(up * kThickness, 0.0f);
        m[2] = vec4(across * kHeadingMarkWidth, 0.0f);
        // The unit box is centred on its origin; the arm's middle, overlapping at the tip.
        m[3] = vec4(0.5f * (tip + end) - glm::normalize(along) * (0.5f * kHeadingMarkWidth), 1.0f);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
        box.draw(shader);
    }
    glUniform4f(tint, 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace quarn::scene
