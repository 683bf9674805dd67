#include "scene/heading_mark.h"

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
// The hero's feet below his centre: where a point of the mark is followed from.
constexpr float kCentreAboveFeet = 1.35f;  // metres
// The way to each point of the mark is looked at every half metre; a drop of more than one
// metre per metre of run there (steeper than 45 degrees, which nobody stands on) is the end of
// the snow he can walk.
constexpr float kSampleSpacing = 0.5f;  // metres
constexpr float kEdgeDropPerRun = 1.0f;

// A point of the mark on the snow, followed from under the hero's feet along the way to it:
// over the rounded shoulder it lies on the snow, but past a face too steep to stand on (the
// ridge's wall, down to the water) it hangs over the drop, so the chase camera still sees it
// instead of losing it down by the water.
vec3 onGround(const TerrainHeight& ground, const vec3& feet, float x, float z, float lakeY) {
    const vec2 from(feet.x, feet.z);
    const vec2 to(x, z);
    const float length = glm::length(to - from);
    const int samples = std::max(1, static_cast<int>(std::ceil(length / kSampleSpacing)));
    float y = feet.y;
    for (int i = 1; i <= samples; ++i) {
        const vec2 at = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(samples));
        float h = y;
        ground.heightAt(at.x, at.y, &h);
        h = std::max(h, lakeY);
        // Steeper than a walkable face over this sample's run: the top has ended. Out there
        // the mark is held up at his feet's height at least, clear above his head from the
        // chase camera, where the rounded shoulder's lower snow would drop it behind him.
        if (y - h > length / static_cast<float>(samples) * kEdgeDropPerRun) {
            y = std::max(y, feet.y);
            break;
        }
        y = h;
    }
    return vec3(x, y + kLift, z);
}

}  // namespace

void drawHeadingMark(Shader* shader, Cube& box, const mat4& heroMatrix, const TerrainHeight& ground, float lakeY) {
    if (!shader->hasUniform("model") || !shader->hasUniform("ghostTint")) {
        return;
    }
    const vec3 centre = vec3(heroMatrix[3]);
    vec3 ahead = -vec3(heroMatrix[1]);
    ahead.y = 0.0f;
    if (glm::dot(ahead, ahead) < 1e-8f) {
        return;
    }
    ahead = glm::normalize(ahead);
    const vec3 feet = centre - vec3(0.0f, kCentreAboveFeet, 0.0f);
    const vec3 tipXZ = centre + ahead * kHeadingMarkAhead;
    const vec3 tip = onGround(ground, feet, tipXZ.x, tipXZ.z, lakeY);
    shader->setVec4("ghostTint", vec4(kHeadingMarkTint, 1.0f));
    for (const float side : {-1.0f, 1.0f}) {
        // The arm runs back from the tip, opened to one side, and lies on the snow end to end.
        const float c = std::cos(kArmAngle);
        const float s = std::sin(kArmAngle) * side;
        const vec3 back(-(ahead.x * c - ahead.z * s), 0.0f, -(ahead.z * c + ahead.x * s));
        const vec3 endXZ = tip + back * kHeadingMarkArm;
        const vec3 end = onGround(ground, feet, endXZ.x, endXZ.z, lakeY);
        const vec3 along = end - tip;
        const vec3 across = glm::normalize(glm::cross(vec3(0.0f, 1.0f, 0.0f), along));
        const vec3 up = glm::normalize(glm::cross(along, across));
        mat4 m(1.0f);
        m[0] = vec4(along, 0.0f);
        m[1] = vec4(up * kThickness, 0.0f);
        m[2] = vec4(across * kHeadingMarkWidth, 0.0f);
        // The unit box is centred on its origin; the arm's middle, overlapping at the tip.
        m[3] = vec4(0.5f * (tip + end) - glm::normalize(along) * (0.5f * kHeadingMarkWidth), 1.0f);
        shader->setMat4("model", m);
        box.draw(shader);
    }
    shader->setVec4("ghostTint", vec4(0.0f));
}

}  // namespace quarn::scene
