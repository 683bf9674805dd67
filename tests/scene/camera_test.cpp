// Camera: the chase position, free flight, mouse-look and the L toggle, driven by
// scripted input.
#include "scene/camera.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "scene/input.h"
#include "tests/support/gl_context.h"

namespace quarn::scene {
namespace {

constexpr float kMaxPitch = 1.5533430f;  // 89 degrees

void expectNear(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A target that reports a facing direction of its own, as the player does.
class Target : public SceneObject {
public:
    Target(const mat4& matrix, const vec3& facing) : SceneObject(matrix, nullptr), facing(facing) {}
    void update(float) override {}
    void draw(Shader*) override {}
    vec3 getOrientation() const override { return facing; }
    vec3 facing;
};

class CameraTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        setInputSource(&keys);
        camera = std::make_unique<Camera>(vec3(0.0f, 1.0f, 2.0f), vec3(0.0f, 0.0f, -1.0f), vec3(0.0f, 1.0f, 0.0f),
                                          nullptr, window);
    }
    void TearDown() override {
        setInputSource(nullptr);
        GlTest::TearDown();
    }
    // One frame with L pressed and released again: into free mode.
    void toggleMode() {
        keys.press(GLFW_KEY_L);
        camera->update(0.0f);
        keys.release(GLFW_KEY_L);
        camera->update(0.0f);
    }

    ScriptedInput keys;
    std::unique_ptr<Camera> camera;
};

TEST_F(CameraTest, StartsInFollowModeWithTheWindowSize) {
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(camera->width, width);
    EXPECT_EQ(camera->height, height);
    EXPECT_TRUE(camera->followMode);

    // Flight keys and the mouse do nothing in follow mode.
    keys.press(GLFW_KEY_W);
    keys.buttons.insert(GLFW_MOUSE_BUTTON_LEFT);
    keys.cursorX = 300.0;
    camera->update(1.0f);
    expectNear(camera->eye, vec3(0.0f, 1.0f, 2.0f));
    expectNear(camera->direction, vec3(0.0f, 0.0f, -1.0f));
}

// The hero's frame as the level builds it: local z is the world's up, local +y behind it
// (world +z when facing -z), turned by `turn` radians about the up axis.
mat4 heroFrame(const vec3& position, float turn) {
    mat4 m = rotate(mat4(1.0f), turn, vec3(0.0f, 1.0f, 0.0f));
    m = rotate(m, -1.5707964f, vec3(1.0f, 0.0f, 0.0f));
    m = rotate(m, 3.1415927f, vec3(0.0f, 0.0f, 1.0f));
    m[3] = vec4(position, 1.0f);
    return m;
}

TEST_F(CameraTest, FollowSitsAtTheChasePointAndLooksAhead) {
    // At the origin facing -z: the eye behind (+z) and above, aimed from the eye before
    // (0, 1, 2) at the point ahead, at the hero's height.
    const Target origin(heroFrame(vec3(0.0f), 0.0f), vec3(0.0f, 0.0f, -1.0f));
    camera->follow(&origin);
    expectNear(camera->eye, vec3(0.0f, kChaseAbove, kChaseBehind));
    expectNear(camera->direction, glm::normalize(vec3(0.0f, 0.0f, -kChaseLookAhead) - vec3(0.0f, 1.0f, 2.0f)));

    // A turned, moved target: the chase point turns with it.
    const float turn = 0.5f;
    const vec3 facing(-std::sin(turn), 0.0f, -std::cos(turn));
    const Target moved(heroFrame(vec3(4.0f, -2.0f, 9.0f), turn), facing);
    const vec3 previousEye = camera->eye;
    camera->follow(&moved);
    expectNear(camera->eye, vec3(4.0f, -2.0f + kChaseAbove, 9.0f) - kChaseBehind * facing);
    expectNear(camera->direction, glm::normalize(vec3(4.0f, -2.0f, 9.0f) + kChaseLookAhead * facing - previousEye));
    expectNear(camera->right, vec3(0.0f));
}

// A jump seen from the chase: the eye's height follows the hero's with a lag and without
// overshoot, so the hero rises in the picture and the camera settles back after; across
// it stays at the chase distance behind.
TEST_F(CameraTest, ChaseHeightLagsBehindAJump) {
    Target hero(heroFrame(vec3(0.0f), 0.0f), vec3(0.0f, 0.0f, -1.0f));
    camera->follow(&hero);
    const float step = 1.0f / 60.0f;
    hero.modelMatrix[3].y = 4.0f;  // the top of a jump, at once: the hardest case
    float lastHeight = camera->eye.y;
    for (int i = 1; i <= 90; ++i) {
        camera->follow(&hero, step);
        const float risen = camera->eye.y - kChaseAbove;
        EXPECT_GE(camera->eye.y, lastHeight) << "step " << i;  // no dip
        EXPECT_LE(risen, 4.0f + 1e-4f) << "step " << i;       // no overshoot
        if (i == 6) {
            EXPECT_LT(risen, 1.0f) << "a tenth of a second in, the camera has hardly moved";
        }
        if (i == 18) {
            EXPECT_GT(risen, 1.6f);  // 0.3 s: well on its way
            EXPECT_LT(risen, 3.2f);
        }
        lastHeight = camera->eye.y;
    }
    EXPECT_NEAR(camera->eye.y, 4.0f + kChaseAbove, 0.02f) << "settled after 1.5 s";
    EXPECT_NEAR(camera->eye.z, kChaseBehind, 1e-5f);
}

TEST_F(CameraTest, HeldToggleKeySwitchesOnce) {
    keys.press(GLFW_KEY_L);
    for (int frame = 0; frame < 5; ++frame) {
        camera->update(0.016f);
    }
    EXPECT_FALSE(camera->followMode);
    keys.release(GLFW_KEY_L);
    camera->update(0.016f);
    EXPECT_FALSE(camera->followMode);
    keys.press(GLFW_KEY_L);
    camera->update(0.016f);
    camera->update(0.016f);
    EXPECT_TRUE(camera->followMode);
}

TEST_F(CameraTest, FreeFlightMovesAlongDirectionAndRight) {
    toggleMode();
    ASSERT_FALSE(camera->followMode);
    const float deltaTime = 0.5f;  // speed 3: 1.5 units a step

    struct FlightCase {
        int key;
        vec3 move;
    };
    // Before any mouse drag right is (0, 0, 0): A and D do not move.
    const FlightCase beforeDrag[] = {
        {GLFW_KEY_W, {0.0f, 0.0f, -1.5f}},
        {GLFW_KEY_S, {0.0f, 0.0f, 1.5f}},
        {GLFW_KEY_A, {0.0f, 0.0f, 0.0f}},
        {GLFW_KEY_D, {0.0f, 0.0f, 0.0f}},
    };
    for (const FlightCase& c : beforeDrag) {
        SCOPED_TRACE(c.key);
        const vec3 before = camera->eye;
        keys.press(c.key);
        camera->update(deltaTime);
        keys.release(c.key);
        expectNear(camera->eye - before, c.move);
    }

    // A drag without movement sets right from the current yaw (3.14: looking along -z).
    keys.buttons.insert(GLFW_MOUSE_BUTTON_LEFT);
    camera->update(0.0f);
    keys.buttons.clear();
    const vec3 right = camera->right;
    EXPECT_NEAR(glm::length(right), 1.0f, 1e-5f);
    EXPECT_GT(right.x, 0.99f);  // sin(3.14) is not quite 0; right is about +x

    const vec3 before = camera->eye;
    keys.press(GLFW_KEY_D);
    camera->update(deltaTime);
    expectNear(camera->eye - before, right * 1.5f);
    keys.press(GLFW_KEY_A);  // D and A together cancel
    camera->update(deltaTime);
    expectNear(camera->eye - before, right * 1.5f);
}

TEST_F(CameraTest, MouseLookTurnsFromTheLastCursorPosition) {
    const float deltaTime = 0.01f;
    // The frame that switches to free mode runs the free step too; with the button already
    // held, the very first drag of the run measures from the start value (0, 0).
    keys.press(GLFW_KEY_L);
    keys.buttons.insert(GLFW_MOUSE_BUTTON_LEFT);
    keys.cursorX = 10.0;
    keys.cursorY = 0.0;
    camera->update(deltaTime);
    ASSERT_FALSE(camera->followMode);
    EXPECT_NEAR(camera->yaw, 3.14f + 0.1f, 1e-5f);
    keys.release(GLFW_KEY_L);

    // A release marks the position as unknown: the next drag starts without a jump.
    keys.buttons.clear();
    camera->update(deltaTime);
    EXPECT_EQ(camera->previousCursorX, -1.0);
    EXPECT_EQ(camera->previousCursorY, -1.0);
    keys.buttons.insert(GLFW_MOUSE_BUTTON_LEFT);
    keys.cursorX = 500.0;
    keys.cursorY = 300.0;
    const float yaw = camera->yaw;
    camera->update(deltaTime);
    EXPECT_EQ(camera->yaw, yaw);
    EXPECT_EQ(camera->pitch, 0.0f);

    // Right and up: yaw and pitch grow by deltaTime per pixel.
    keys.cursorX = 520.0;
    keys.cursorY = 290.0;
    camera->update(deltaTime);
    EXPECT_NEAR(camera->yaw, yaw + 0.2f, 1e-5f);
    EXPECT_NEAR(camera->pitch, 0.1f, 1e-5f);
    const vec3 expected(std::sin(camera->yaw) * std::cos(camera->pitch), std::sin(camera->pitch),
                        std::cos(camera->yaw) * std::cos(camera->pitch));
    expectNear(camera->direction, glm::normalize(expected));
    expectNear(camera->right, glm::normalize(glm::cross(expected, camera->up)));
}

TEST_F(CameraTest, PitchStopsAt89Degrees) {
    struct PitchCase {
        double cursorY;
        float pitch;
    };
    const PitchCase cases[] = {{-100000.0, kMaxPitch}, {100000.0, -kMaxPitch}};
    for (const PitchCase& c : cases) {
        camera->pitch = 0.0f;
        camera->previousCursorX = 0.0;
        camera->previousCursorY = 0.0;
        camera->mouseLook(1.0f, 0.0, c.cursorY);
        EXPECT_NEAR(camera->pitch, c.pitch, 1e-6f);
        EXPECT_LT(std::fabs(glm::dot(camera->direction, camera->up)), 0.9999f);
    }
}

}  // namespace
}  // namespace quarn::scene
