/*
 * Checks the game's matrix helpers against matrices built by hand or from each other: rotation,
 * the view and projection matrices, a quaternion pose, Euler angles read back out, and the
 * blending of two poses. Matrices are glm's, column-major and indexed [column][row]. They are
 * compared entry by entry within a tolerance, so each expectation is a whole matrix.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/math.h"

namespace quarn {
namespace {

constexpr float kPi = 3.14159265f;

void expectMatrixNear(const mat4& actual, const mat4& expected, float tolerance = 1e-5f) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "element [" << c << "][" << r << "]";
        }
    }
}

TEST(MathTest, RotateNormalisesItsAxisAndKeepsTheTranslation) {
    mat4 m(1.0f);
    // Column 3 is the translation, which a rotation must leave alone.
    m[3] = vec4(4.0f, 5.0f, 6.0f, 1.0f);
    const mat4 a = rotate(m, 0.7f, vec3(0.0f, 2.0f, 0.0f));
    // An axis of length 2 gives the same matrix as the unit axis.
    expectMatrixNear(a, rotate(m, 0.7f, vec3(0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(a[3], m[3]);
    // A quarter turn about z maps x to y.
    const vec4 x = rotate(mat4(1.0f), kPi / 2.0f, vec3(0.0f, 0.0f, 1.0f)) * vec4(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 1.0f, 1e-6f);
}

TEST(MathTest, RotateActsInTheLocalFrame) {
    // M·R: rotating a matrix that already turned a quarter about y turns about its own axis.
    const mat4 turned = rotate(mat4(1.0f), kPi / 2.0f, vec3(0.0f, 1.0f, 0.0f));
    const mat4 both = rotate(turned, kPi / 2.0f, vec3(1.0f, 0.0f, 0.0f));
    // rotate(M, a, axis) equals M times the plain rotation, so the second turn is about the
    // already-turned frame's own x.
    expectMatrixNear(both, turned * rotate(mat4(1.0f), kPi / 2.0f, vec3(1.0f, 0.0f, 0.0f)));
}

TEST(MathTest, LookAtAlongMinusZIsAPureTranslation) {
    mat4 expected(1.0f);
    // The eye at (0, 1, 2) looks down -z with y up, so the rotation is the identity and the
    // translation is -eye = (0, -1, -2).
    expected[3] = vec4(0.0f, -1.0f, -2.0f, 1.0f);
    expectMatrixNear(lookAt(vec3(0.0f, 1.0f, 2.0f), vec3(0.0f, 1.0f, 1.0f), vec3(0.0f, 1.0f, 0.0f)), expected);
}

TEST(MathTest, PerspectiveHasTheProjectiveRow) {
    const mat4 p = perspective(60.0f * kDegToRad, 800.0f / 600.0f, 0.1f, 200.0f);
    // Column 2, row 3 is -1, so clip w is -z of the eye.
    EXPECT_FLOAT_EQ(p[2][3], -1.0f);
    EXPECT_FLOAT_EQ(p[3][3], 0.0f);
    // f = 1 / tan(30°) ≈ 1.732, and p[0][0] is f divided by the aspect: 1.732 × 0.75 ≈ 1.299.
    EXPECT_NEAR(p[1][1], 1.0f / std::tan(30.0f * kDegToRad), 1e-5f);
    EXPECT_NEAR(p[0][0], p[1][1] * 600.0f / 800.0f, 1e-5f);
    // The near plane maps to depth -1, the far plane to +1.
    const vec4 nearPoint = p * vec4(0.0f, 0.0f, -0.1f, 1.0f);
    const vec4 farPoint = p * vec4(0.0f, 0.0f, -200.0f, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
}

TEST(MathTest, PoseToMatrixMatchesTheRotationOfItsQuaternion) {
    // 90° about +z: (0, 0, sin 45°, cos 45°).
    const float s = std::sqrt(0.5f);
    const mat4 m = poseToMatrix(0.0f, 0.0f, s, s, vec3(1.0f, 2.0f, 3.0f));
    expectMatrixNear(m, [] {
        mat4 expected = rotate(mat4(1.0f), kPi / 2.0f, vec3(0.0f, 0.0f, 1.0f));
        expected[3] = vec4(1.0f, 2.0f, 3.0f, 1.0f);
        return expected;
    }());
}

struct EulerCase {
    const char* name;
    mat4 matrix;
    vec3 angles;
};

TEST(MathTest, ExtractEulerAngles) {
    mat4 gimbalDown(0.0f);
    // The other entries are left at zero. With [2][0] at ±1 the y angle is ∓π/2, and x and z
    // cannot be told apart; the expected values put x at 0 and the rest in z: 0 here, and
    // atan2(0.5, 0.5) = π/4 in gimbalUp.
    gimbalDown[2][0] = -1.0f;
    gimbalDown[1][1] = 1.0f;
    gimbalDown[1][2] = 0.0f;
    mat4 gimbalUp = gimbalDown;
    gimbalUp[2][0] = 1.0f;
    gimbalUp[1][2] = -0.5f;
    gimbalUp[1][1] = 0.5f;
    const EulerCase cases[] = {
        {"identity", mat4(1.0f), vec3(0.0f)},
        {"gimbal at -1", gimbalDown, vec3(0.0f, kPi / 2.0f, 0.0f)},
        {"gimbal at +1", gimbalUp, vec3(0.0f, -kPi / 2.0f, std::atan2(0.5f, 0.5f))},
        {"turn about z", rotate(mat4(1.0f), 0.5f, vec3(0.0f, 0.0f, 1.0f)), vec3(-0.5f, 0.0f, 0.0f)},
        {"turn about x", rotate(mat4(1.0f), 0.25f, vec3(1.0f, 0.0f, 0.0f)), vec3(0.0f, 0.0f, -0.25f)},
    };
    for (const EulerCase& c : cases) {
        const vec3 a = extractEulerAngles(c.matrix);
        EXPECT_NEAR(a.x, c.angles.x, 1e-5f) << c.name;
        EXPECT_NEAR(a.y, c.angles.y, 1e-5f) << c.name;
        EXPECT_NEAR(a.z, c.angles.z, 1e-5f) << c.name;
    }
}

// Drawing between two steps: position linearly, rotation by slerp (the shorter way), each
// axis's scale kept, the ends exact.
TEST(MathTest, InterpolatePoseBlendsPositionRotationAndScale) {
    mat4 from(1.0f);
    from[3] = vec4(1.0f, 2.0f, 3.0f, 1.0f);
    mat4 scaled = from;
    // Unequal scales (×125 on x, ×0.5 on z) show whether the blend keeps each axis's own scale.
    scaled[0] *= 125.0f;
    scaled[2] *= 0.5f;
    struct PoseCase {
        const char* name;
        mat4 from;
        mat4 to;
        float t;
        mat4 expected;
    };
    // A scaled node turned about the world's up: rotation after the scale.
    const auto turnedScaled = [&](float angle) {
        mat4 m(glm::mat3(rotate(mat4(1.0f), angle, vec3(0.0f, 0.0f, 1.0f))) * glm::mat3(scaled));
        m[3] = scaled[3];
        return m;
    };
    mat4 moved = from;
    moved[3] = vec4(3.0f, 2.0f, -1.0f, 1.0f);
    mat4 halfMoved = from;
    // Half-way from (1, 2, 3) to (3, 2, -1) is (2, 2, 1).
    halfMoved[3] = vec4(2.0f, 2.0f, 1.0f, 1.0f);
    const PoseCase cases[] = {
        {"start", from, moved, 0.0f, from},
        {"end", from, moved, 1.0f, moved},
        {"half-way along", from, moved, 0.5f, halfMoved},
        {"half a quarter turn", from, rotate(from, kPi / 2.0f, vec3(0.0f, 0.0f, 1.0f)), 0.5f,
         rotate(from, kPi / 4.0f, vec3(0.0f, 0.0f, 1.0f))},
        {"the short way past a half turn", rotate(from, 3.0f, vec3(0.0f, 1.0f, 0.0f)),
         rotate(from, -3.0f, vec3(0.0f, 1.0f, 0.0f)), 0.5f, rotate(from, kPi, vec3(0.0f, 1.0f, 0.0f))},
        {"scaled, turning", turnedScaled(0.0f), turnedScaled(1.0f), 0.5f, turnedScaled(0.5f)},
    };
    for (const PoseCase& c : cases) {
        const mat4 m = interpolatePose(c.from, c.to, c.t);
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                // The tolerance grows with the entry, so the entries scaled by 125 are not held to
                // an absolute 1e-3.
                EXPECT_NEAR(m[column][row], c.expected[column][row], 1e-3f * std::max(1.0f, std::fabs(c.expected[column][row])))
                    << c.name << " [" << column << "][" << row << "]";
            }
        }
    }
    const vec3 a(1.0f, 0.0f, 0.0f);
    const vec3 b(0.0f, 0.0f, -1.0f);
    // a and b are 90° apart, so the midpoint is 45° from each (cos ≈ 0.707) and still has unit
    // length.
    const vec3 mid = slerpDirection(a, b, 0.5f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::dot(mid, a), std::cos(kPi / 4.0f), 1e-5f);
    EXPECT_EQ(slerpDirection(a, b, 1.0f), b);
}

}  // namespace
}  // namespace quarn
