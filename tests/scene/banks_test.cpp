// Off the walkable top, on every track: the ridge's steep walls hold nobody, and the lake
// loses the run the moment the hero's feet are in it, with the splash and the card's words.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "scene/plome.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

constexpr float kFallHeight = -1.1f;   // metres: the hero's centre below this loses the run
constexpr float kCentreAboveFeet = 1.35f;
constexpr double kStep = 1.0 / 60.0;   // seconds a frame

class BanksTest : public test::SceneTest, public ::testing::WithParamInterface<int> {
protected:
    BanksTest() { trackNumber = GetParam(); }
    const levelgen::LevelLayout& layout() const { return levelgen::levelLayout(trackNumber); }

    // A fresh run with the hero's capsule centre put at p, nothing pressed.
    void putHero(const vec3& p) {
        level->startNewRun();
        scene::Plome* hero = level->player;
        hero->controller->setPosition(physics::ExtendedVec3(p.x, p.y, p.z));
        hero->setPosition(p.x, p.y, p.z);
        level->snapshotPoses();
        level->events.clear();
    }
    // Frames until the run is lost or `limit` seconds have passed; the seconds played.
    double playUntilLost(double limit) {
        double played = 0.0;
        while (played < limit - 1e-9 && !level->gameOver) {
            step(static_cast<float>(kStep));
            played += kStep;
        }
        return played;
    }
    bool splashed() const {
        return std::any_of(level->events.begin(), level->events.end(),
                           [](const scene::GameEvent& e) { return e.type == scene::GameEventType::Splash; });
    }
    // Unit, horizontal: the way along the track at waypoint i, and to its left.
    vec3 wayAt(size_t i) const {
        const auto& t = layout().track;
        const size_t a = i > 0 ? i - 1 : 0;
        const size_t b = std::min(t.size() - 1, i + 1);
        return glm::normalize(vec3(t[b].x - t[a].x, 0.0f, t[b].z - t[a].z));
    }
};

// Dropped just over the wall beyond the shoulder, both sides, every 8 m of every track (bends
// and hills too): within a second the hero has slid below the fall line and the run is lost
// to the lake. Hanging there half in the water was the fault.
TEST_P(BanksTest, EverySteepWallDropsTheHeroIntoTheLakeWithinASecond) {
    const auto& track = layout().track;
    int cases = 0;
    double slowest = 0.0;
    for (size_t i = 4; i < track.size(); i += 8) {
        const vec3 way = wayAt(i);
        const vec3 left(way.z, 0.0f, -way.x);
        for (float side : {1.0f, -1.0f}) {
            // Past the edge: beyond the shoulder's last walkable faces, where the 1 m capsule's
            // round foot can still rest (out to about 2.3 m), on the wall itself.
            for (float past : {2.6f, 3.2f}) {
                const float out = layout().trackHalfWidth + past;
                const vec3 spot = vec3(track[i].x, 0.0f, track[i].z) + left * (side * out);
                const levelgen::TrackQuery q = levelgen::queryTrack(layout(), spot.x, spot.z);
                if (q.distance < out - 0.3f) {
                    continue;  // the inside of a tight bend: another stretch of the top is nearer
                }
                SCOPED_TRACE(testing::Message() << "track " << trackNumber << ", waypoint " << i << ", "
                                                << (side > 0.0f ? "left" : "right") << ", " << past << " m past the edge");
                putHero(vec3(spot.x, track[i].surfaceY + kCentreAboveFeet + 0.25f, spot.z));
                const double played = playUntilLost(1.0);
                slowest = std::max(slowest, played);
                EXPECT_LT(level->player->getPosition().y, kFallHeight) << "hangs on the wall at y = "
                                                                       << level->player->getPosition().y;
                ASSERT_TRUE(level->gameOver);
                EXPECT_EQ(level->run.note(), "You fell into the lake");
                EXPECT_TRUE(splashed());
                ++cases;
            }
        }
    }
    std::printf("track %d: %d spots on the walls, the slowest lost after %.2f s\n", trackNumber, cases, slowest);
    EXPECT_GT(cases, static_cast<int>(track.size()) / 4);
}

// Feet in the water anywhere over the lake, from the wall's foot to the mountains' shore,
// on a grid over the whole ground: lost within half a second, heard and said.
TEST_P(BanksTest, FeetInTheWaterAnywhereLoseTheRunAtOnce) {
    const float water = layout().waterLevel;
    int cases = 0;
    const float half = layout().terrainHalfSize;
    for (float dz = -half + 5.0f; dz < half; dz += 10.0f) {
        for (float dx = -half + 5.0f; dx < half; dx += 10.0f) {
            const float x = layout().terrainOrigin.x + dx;
            const float z = layout().terrainOrigin.z + dz;
            float ground = 0.0f;
            if (!level->terrainHeight.heightAt(x, z, &ground) || ground >= water - 0.05f) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "track " << trackNumber << " at (" << x << ", " << z << "), ground "
                                            << ground);
            // Standing on the lake floor where it is shallow, else wading with the feet 0.3 m under.
            const float feet = std::max(ground + 0.02f, water - 0.3f);
            putHero(vec3(x, feet + kCentreAboveFeet, z));
            const double played = playUntilLost(0.5);
            ASSERT_TRUE(level->gameOver) << "still in the run after " << played << " s";
            EXPECT_EQ(level->run.note(), "You fell into the lake");
            EXPECT_TRUE(splashed());
            ++cases;
        }
    }
    std::printf("track %d: %d spots in the water\n", trackNumber, cases);
    EXPECT_GT(cases, 100);
}

// The walkable shoulder still holds: on track 1's first straight, a metre past the flat top's
// edge on either side, the hero walks 12 m straight on without drifting towards the water and
// the run goes on; turned towards the lake, he walks off it and the run is lost within 2 s.
class ShoulderTest : public BanksTest {};

TEST_P(ShoulderTest, TheShoulderHoldsAWalkAlongItAndAWalkOffItEndsInTheLake) {
    const auto& track = layout().track;
    const size_t from = 6;  // past the falling box's spot, on the straight that runs to -z
    const vec3 way = wayAt(from);
    const vec3 left(way.z, 0.0f, -way.x);
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side > 0.0f ? "left shoulder" : "right shoulder");
        const float out = layout().trackHalfWidth + 1.0f;
        const vec3 spot = vec3(track[from].x, 0.0f, track[from].z) + left * (side * out);
        putHero(vec3(spot.x, track[from].surfaceY + kCentreAboveFeet, spot.z));
        step(static_cast<float>(kStep));  // settles onto the shoulder
        ASSERT_FALSE(level->gameOver);
        keys.press(GLFW_KEY_UP);
        for (int i = 0; i < 72; ++i) {
            step(static_cast<float>(kStep));
        }
        keys.release(GLFW_KEY_UP);
        const vec3 p = level->player->getPosition();
        EXPECT_FALSE(level->gameOver) << "lost on the shoulder at (" << p.x << ", " << p.y << ", " << p.z << ")";
        EXPECT_NEAR(levelgen::queryTrack(layout(), p.x, p.z).distance, out, 0.3f) << "drifted";
        EXPECT_GT(glm::dot(p - spot, way), 11.0f);

        // A quarter turn towards the water, and on.
        keys.press(side > 0.0f ? GLFW_KEY_LEFT : GLFW_KEY_RIGHT);
        for (int i = 0; i < 60 && !level->gameOver; ++i) {
            step(static_cast<float>(kStep));
        }
        keys.release(side > 0.0f ? GLFW_KEY_LEFT : GLFW_KEY_RIGHT);
        ASSERT_FALSE(level->gameOver) << "turning on the shoulder lost the run";
        keys.press(GLFW_KEY_UP);
        const double played = playUntilLost(2.0);
        keys.release(GLFW_KEY_UP);
        EXPECT_TRUE(level->gameOver) << "still up after " << played << " s walking towards the lake";
        EXPECT_EQ(level->run.note(), "You fell into the lake");
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShoulderTest, ::testing::Values(1), [](const ::testing::TestParamInfo<int>& info) {
    return "track" + std::to_string(info.param);
});

INSTANTIATE_TEST_SUITE_P(Tracks, BanksTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "track" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace quarn
