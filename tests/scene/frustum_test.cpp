// The view-frustum box test, against a camera whose volume is easy to picture: 90 degrees
// wide at aspect 1, so at distance d in front the volume reaches d to each side.
#include "scene/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarn::scene {
namespace {

constexpr float kNear = 1.0f;
constexpr float kFar = 100.0f;

Frustum cameraFrustum(const vec3& eye, const vec3& centre, float aspect = 1.0f) {
    const mat4 projection = perspective(90.0f * kDegToRad, aspect, kNear, kFar);
    return Frustum(projection * lookAt(eye, centre, vec3(0.0f, 1.0f, 0.0f)));
}

struct BoxCase {
    const char* name;
    vec3 min;
    vec3 max;
    bool visible;
};
// Camera at the origin looking down -z; at z = -11 the sides are at x, y = +-11.
const BoxCase kBoxCases[] = {
    {"centre", {-1.0f, -1.0f, -11.0f}, {1.0f, 1.0f, -9.0f}, true},
    {"a point inside", {3.0f, 3.0f, -10.0f}, {3.0f, 3.0f, -10.0f}, true},
    {"around everything", {-1000.0f, -1000.0f, -1000.0f}, {1000.0f, 1000.0f, 1000.0f}, true},
    {"left of it", {-13.0f, -1.0f, -11.0f}, {-11.5f, 1.0f, -9.0f}, false},
    {"right of it", {11.5f, -1.0f, -11.0f}, {13.0f, 1.0f, -9.0f}, false},
    {"below it", {-1.0f, -13.0f, -11.0f}, {1.0f, -11.5f, -9.0f}, false},
    {"above it", {-1.0f, 11.5f, -11.0f}, {1.0f, 13.0f, -9.0f}, false},
    {"before the near plane", {-0.1f, -0.1f, -0.8f}, {0.1f, 0.1f, -0.2f}, false},
    {"behind the camera", {-1.0f, -1.0f, 5.0f}, {1.0f, 1.0f, 6.0f}, false},
    {"beyond the far plane", {-1.0f, -1.0f, -110.0f}, {1.0f, 1.0f, -101.0f}, false},
    {"across the left plane", {-11.0f, -1.0f, -11.0f}, {-9.5f, 1.0f, -9.0f}, true},
    {"across the right plane", {9.5f, -1.0f, -11.0f}, {11.0f, 1.0f, -9.0f}, true},
    {"across the bottom plane", {-1.0f, -11.0f, -11.0f}, {1.0f, -9.5f, -9.0f}, true},
    {"across the top plane", {-1.0f, 9.5f, -11.0f}, {1.0f, 11.0f, -9.0f}, true},
    {"across the near plane", {-0.1f, -0.1f, -1.5f}, {0.1f, 0.1f, -0.5f}, true},
    {"across the far plane", {-1.0f, -1.0f, -101.0f}, {1.0f, 1.0f, -99.0f}, true},
    {"a long wall through it", {-500.0f, -1.0f, -20.0f}, {500.0f, 1.0f, -19.0f}, true},
};

TEST(FrustumTest, BoxesInsideOutsideAndAcrossEachPlane) {
    const Frustum frustum = cameraFrustum(vec3(0.0f), vec3(0.0f, 0.0f, -1.0f));
    for (const BoxCase& c : kBoxCases) {
        EXPECT_EQ(frustum.intersectsBox(c.min, c.max), c.visible) << c.name;
    }
}

TEST(FrustumTest, FollowsTheCameraAndTheAspect) {
    // Moved and turned to look along +x from (50, 5, 0).
    const Frustum moved = cameraFrustum(vec3(50.0f, 5.0f, 0.0f), vec3(60.0f, 5.0f, 0.0f));
    EXPECT_TRUE(moved.intersectsBox(vec3(69.0f, 4.0f, -1.0f), vec3(71.0f, 6.0f, 1.0f)));
    EXPECT_FALSE(moved.intersectsBox(vec3(29.0f, 4.0f, -1.0f), vec3(31.0f, 6.0f, 1.0f)));
    EXPECT_FALSE(moved.intersectsBox(vec3(-1.0f, -1.0f, -11.0f), vec3(1.0f, 1.0f, -9.0f)));

    // Twice as wide as high: at distance 10 the sides are 20 out, the top still 10 up.
    const Frustum wide = cameraFrustum(vec3(0.0f), vec3(0.0f, 0.0f, -1.0f), 2.0f);
    EXPECT_TRUE(wide.intersectsBox(vec3(15.0f, -1.0f, -11.0f), vec3(16.0f, 1.0f, -9.0f)));
    EXPECT_FALSE(wide.intersectsBox(vec3(-1.0f, 15.0f, -11.0f), vec3(1.0f, 16.0f, -9.0f)));
}

TEST(FrustumTest, PlaneValuesAreDistancesInWorldUnits) {
    const Frustum frustum = cameraFrustum(vec3(0.0f), vec3(0.0f, 0.0f, -1.0f));
    const vec4 point(0.0f, 0.0f, -4.0f, 1.0f);
    // Near is 1 in front of the camera, far 100; the side planes run at 45 degrees.
    EXPECT_NEAR(glm::dot(frustum.planes[4], point), 3.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(frustum.planes[5], point), 96.0f, 1e-2f);
    EXPECT_NEAR(glm::dot(frustum.planes[0], point), 4.0f * std::sqrt(0.5f), 1e-4f);
}

}  // namespace
}  // namespace quarn::scene
