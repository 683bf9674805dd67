// The game played on the generated level with scripted keys and a fixed frame time: walking,
// turning, jumping, the rules that end a run, R, the animated textures, and an autopilot that
// plays from the start to the crate. The frame-time cases run at 60 and at 10 frames a second,
// since a software-rendered frame can take a tenth of a second.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gfx/model.h"
#include "physics/actor.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

constexpr float kHeroCentre = 1.35f;  // capsule centre above the surface it stands on
constexpr float kFallHeight = -1.1f;  // metres: below this the run is lost

class GameplayTest : public test::SceneTest, public ::testing::WithParamInterface<float> {
protected:
    scene::Plome* hero() const { return level->player; }
    vec3 heroAt() const { return level->player->getPosition(); }
    vec3 crateAt() const { return level->objects[scene::kFinishIndex]->getPosition(); }
    const levelgen::LevelLayout& layout() const { return levelgen::levelLayout(); }

    // Distance of the hero from the track's centreline, and how high it stands above the
    // track surface there (1.35 when standing on it).
    levelgen::TrackQuery trackUnderHero() const {
        const vec3 p = heroAt();
        return levelgen::queryTrack(layout(), p.x, p.z);
    }
    void expectOnTrack(const char* when) const {
        const levelgen::TrackQuery q = trackUnderHero();
        EXPECT_LT(q.distance, layout().trackHalfWidth - 1.0f) << when;
        EXPECT_NEAR(heroAt().y - q.surfaceY, kHeroCentre, 0.1f) << when;
        EXPECT_FALSE(level->gameOver) << when;
    }
};

const float kFrameTimes[] = {1.0f / 60.0f, 1.0f / 10.0f};

std::string frameRateName(const ::testing::TestParamInfo<float>& info) {
    return std::to_string(static_cast<int>(std::lround(1.0f / info.param))) + "fps";
}

TEST_P(GameplayTest, StandingStillTheGroundHolds) {
    const float dt = GetParam();
    const vec3 start = heroAt();
    const int updates = static_cast<int>(std::lround(2.0f / dt));
    for (int i = 0; i < updates; ++i) {
        step(dt);
    }
    // No key move ever lands, so every update falls a little further against the ground.
    EXPECT_NEAR(hero()->motion.fallTime, updates * dt, 1e-3f);
    EXPECT_NEAR(heroAt().x, start.x, 1e-3f);
    EXPECT_NEAR(heroAt().z, start.z, 1e-3f);
    EXPECT_NEAR(heroAt().y, start.y, 0.02f);
    expectOnTrack("after standing 2 s");
}

TEST_P(GameplayTest, WalksForwardAtTenAndBackAtSevenAndAHalf) {
    const float dt = GetParam();
    const vec3 start = heroAt();
    const vec3 facing = hero()->getOrientation();

    keys.press(GLFW_KEY_UP);
    stepFor(2.0f, dt);
    const vec3 walked = heroAt() - start;
    EXPECT_NEAR(glm::dot(walked, facing), 20.0f, 1.0f);
    EXPECT_NEAR(glm::length(walked - glm::dot(walked, facing) * facing - vec3(0.0f, walked.y, 0.0f)), 0.0f, 0.3f);
    expectOnTrack("after UP for 2 s");

    keys.release(GLFW_KEY_UP);
    keys.press(GLFW_KEY_DOWN);
    const vec3 turnAround = heroAt();
    stepFor(1.0f, dt);
    EXPECT_NEAR(glm::dot(heroAt() - turnAround, facing), -7.5f, 0.5f);
    expectOnTrack("after DOWN for 1 s");
}

TEST_P(GameplayTest, TurnsAQuarterPerSecondAndBothTurnKeysCancel) {
    const float dt = GetParam();
    keys.press(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_RIGHT);
    stepFor(0.5f, dt);
    EXPECT_NEAR(glm::length(hero()->getOrientation() - vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-5f);
    EXPECT_TRUE(hero()->motion.turning);
    EXPECT_FLOAT_EQ(hero()->motion.turnSwing, 0.0f);

    keys.release(GLFW_KEY_RIGHT);
    stepFor(1.0f, dt);
    const vec3 facing = hero()->getOrientation();
    EXPECT_NEAR(facing.x, -1.0f, 1e-3f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-6f);
    EXPECT_NEAR(facing.z, 0.0f, 0.02f);
    // The body turned with it: its local -y (the way the model faces) is the facing.
    const vec3 bodyForward = -vec3(hero()->modelMatrix[1]);
    EXPECT_NEAR(glm::dot(bodyForward, facing), 1.0f, 1e-3f);
}

TEST_P(GameplayTest, JumpsOnlyOnceAllowedRisesOverTheCrateAndLandsOnTheTrack) {
    const float dt = GetParam();
    const vec3 start = heroAt();

    // The very first update has no jump time yet.
    keys.press(GLFW_KEY_SPACE);
    step(dt);
    EXPECT_FALSE(hero()->motion.jumping);
    EXPECT_NEAR(heroAt().y, start.y, 0.02f);
    keys.release(GLFW_KEY_SPACE);

    // One grounded step, then SPACE held for the whole jump time.
    keys.press(GLFW_KEY_UP);
    step(dt);
    keys.release(GLFW_KEY_UP);
    EXPECT_FLOAT_EQ(hero()->motion.jumpTime, 0.5f);
    const float ground = heroAt().y;
    float peak = ground;
    keys.press(GLFW_KEY_SPACE);
    for (int i = 0; i < static_cast<int>(std::lround(0.5f / dt)); ++i) {
        step(dt);
        EXPECT_TRUE(hero()->motion.jumping);
        peak = std::max(peak, heroAt().y);
    }
    keys.release(GLFW_KEY_SPACE);
    stepFor(1.5f, dt);
    // The feet must clear the crate's 1.6 m top with room to walk on to it.
    std::printf("jump rise at %.0f fps: %.2f m\n", 1.0f / dt, peak - ground);
    EXPECT_GT(peak - ground, 1.6f + 1.0f);
    EXPECT_NEAR(heroAt().y, ground, 0.02f);
    expectOnTrack("after the jump");
}

// The first rock with a spot 3.5 m behind it (+z, the way the hero faces at start) that lies
// well inside the track.
vec3 spotFacingARock(const levelgen::LevelLayout& layout) {
    for (const vec3& rock : layout.rocks) {
        const levelgen::TrackQuery q = levelgen::queryTrack(layout, rock.x, rock.z + 3.5f);
        if (q.distance < 1.5f) {
            return vec3(rock.x, q.surfaceY + kHeroCentre, rock.z + 3.5f);
        }
    }
    return vec3(0.0f);
}

TEST_P(GameplayTest, ARockEndsTheRunAndRGoesOnFromThere) {
    const float dt = GetParam();
    const vec3 spot = spotFacingARock(layout());
    ASSERT_NE(spot, vec3(0.0f));
    hero()->controller->setPosition(physics::ExtendedVec3(spot.x, spot.y, spot.z));

    // Walk into it; the contact report ends the run inside the hero's move, and the rest of
    // that update (animations, camera, spin) still runs.
    keys.press(GLFW_KEY_UP);
    bool lost = false;
    for (int i = 0; i < static_cast<int>(2.0f / dt) && !lost; ++i) {
        const mat4 spinBefore = level->spinningRock->modelMatrix;
        const float timerBefore = level->videoTimer;
        const uint32_t frameBefore = level->crashFrameIndex;
        step(dt);
        lost = level->gameOver;
        if (lost) {
            EXPECT_NE(level->spinningRock->modelMatrix, spinBefore);
            EXPECT_TRUE(level->videoTimer != timerBefore || level->crashFrameIndex != frameBefore);
            const vec3 eye = vec3(hero()->modelMatrix * vec4(0.0f, 7.0f, 5.0f, 1.0f));
            EXPECT_NEAR(glm::length(level->camera->eye - eye), 0.0f, 1e-4f);
        }
    }
    ASSERT_TRUE(lost) << "never reached the rock";
    EXPECT_GT(heroAt().y, kFallHeight);
    const vec3 stoppedAt = heroAt();
    const vec3 facing = hero()->getOrientation();
    const uint32_t framesShown = level->crashFrameIndex;

    // R and DOWN: the flags clear and the hero backs away from where it stopped.
    keys.release(GLFW_KEY_UP);
    keys.press(GLFW_KEY_R);
    keys.press(GLFW_KEY_DOWN);
    step(dt);
    EXPECT_FALSE(level->gameOver);
    EXPECT_FALSE(level->gameWon);
    EXPECT_NEAR(glm::dot(heroAt() - stoppedAt, facing), -7.5f * dt, 0.02f);
    keys.release(GLFW_KEY_R);
    stepFor(0.5f, dt);
    EXPECT_FALSE(level->gameOver);
    EXPECT_EQ(hero()->getOrientation(), facing);
    EXPECT_GE(level->crashFrameIndex, framesShown);
    expectOnTrack("after backing away from the rock");
}

TEST_P(GameplayTest, SteppingOffTheTrackIsLostAndRCannotSaveIt) {
    const float dt = GetParam();
    keys.press(GLFW_KEY_LEFT);
    stepFor(1.0f, dt);
    keys.release(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_UP);
    for (int i = 0; i < static_cast<int>(4.0f / dt) && !level->gameOver; ++i) {
        step(dt);
    }
    ASSERT_TRUE(level->gameOver);
    EXPECT_LT(heroAt().y, kFallHeight);
    EXPECT_GT(trackUnderHero().distance, layout().trackHalfWidth);

    keys.release(GLFW_KEY_UP);
    keys.press(GLFW_KEY_R);
    step(dt);
    EXPECT_TRUE(level->gameOver);
}

TEST_P(GameplayTest, AutopilotPlaysToTheCrateAndWins) {
    const float dt = GetParam();
    test::Autopilot pilot(layout(), keys);
    const float timeLimit = 90.0f;  // seconds; a clean run takes well under half of it
    float played = 0.0f;
    while (played < timeLimit && !level->gameWon && !level->gameOver) {
        pilot.steer(heroAt(), hero()->getOrientation(), crateAt(), dt);
        step(dt);
        played += dt;
    }
    std::printf("autopilot at %.0f fps: %s after %.2f s at (%.2f, %.2f, %.2f), crate (%.2f, %.2f, %.2f)\n",
                1.0f / dt, level->gameWon ? "won" : "not won", played, heroAt().x, heroAt().y, heroAt().z,
                crateAt().x, crateAt().y, crateAt().z);
    EXPECT_FALSE(level->gameOver) << "touched a rock or fell";
    EXPECT_TRUE(level->gameWon);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, GameplayTest, ::testing::ValuesIn(kFrameTimes), frameRateName);

using test::SceneTest;

TEST_F(SceneTest, MonitorAndWaterAdvanceAFramePerTenthOfASecondAndWrap) {
    // 0.04 s updates: 0.04, 0.08, 0.12 passes a tenth, so every third update advances.
    const float dt = 0.04f;
    auto textureOf = [](scene::SceneObject* object) {
        return static_cast<scene::Geometry*>(object)->model->meshes[0]->texture;
    };
    EXPECT_EQ(textureOf(level->monitor), level->textures[0].get());
    EXPECT_EQ(textureOf(level->water), level->textures[8].get());
    // Sixteen advances: the monitor wraps to frame 0 after 14, the water after 16.
    for (int update = 1; update <= 48; ++update) {
        step(dt);
        const int advances = update / 3;
        if (advances == 0) {
            EXPECT_EQ(textureOf(level->monitor), level->textures[0].get()) << update;
            EXPECT_EQ(textureOf(level->water), level->textures[8].get()) << update;
            continue;
        }
        EXPECT_EQ(textureOf(level->monitor), level->crashFrames[advances % 14].get()) << update;
        EXPECT_EQ(textureOf(level->water), level->waterFrames[advances % 16].get()) << update;
    }
    EXPECT_EQ(level->crashFrameIndex, 16u);
    EXPECT_EQ(level->waterFrameIndex, 16u);
}

TEST_F(SceneTest, WhileTheRunIsOverOnlyThePhysicsMoves) {
    level->gameOver = true;
    const physics::Vec3 boxBefore = level->cube->actor->getGlobalPose().p;
    const mat4 cubeBefore = level->cube->modelMatrix;
    const mat4 heroBefore = level->player->modelMatrix;
    const mat4 spinBefore = level->spinningRock->modelMatrix;
    const vec3 eyeBefore = level->camera->eye;
    keys.press(GLFW_KEY_UP);
    keys.press(GLFW_KEY_LEFT);
    stepFor(0.5f, 1.0f / 60.0f);
    // The box dropped 10 m above the start falls on in the world...
    EXPECT_LT(level->cube->actor->getGlobalPose().p.y, boxBefore.y - 0.5f);
    // ...while nothing drawn moves and no time passes for the animations.
    EXPECT_EQ(level->cube->modelMatrix, cubeBefore);
    EXPECT_EQ(level->player->modelMatrix, heroBefore);
    EXPECT_EQ(level->spinningRock->modelMatrix, spinBefore);
    EXPECT_EQ(level->camera->eye, eyeBefore);
    EXPECT_EQ(level->videoTimer, 0.0f);
    EXPECT_TRUE(level->gameOver);
}

}  // namespace
}  // namespace quarn
