// The game played on the generated level with scripted keys, frame by frame through the
// game's own fixed-step loop: walking, turning, jumping, taps, the rules that end a run, R,
// boxes the hero pushes, and an autopilot that plays from the start to the crate. The same
// keys must give the same game from 1000 frames a second down to 3, and on a jittery
// software frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/render_settings.h"
#include "app/shell.h"
#include "gfx/model.h"
#include "physics/actor.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/frame_pacer.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

using test::spotFacingARock;

constexpr float kHeroCentre = 1.35f;  // capsule centre above the surface it stands on
constexpr float kFallHeight = -1.1f;  // metres: below this the run is lost
constexpr uint32_t kJitterSeed = 20261215;

// Frame times, seconds: the shortest and the longest a frame may take (equal: fixed).
struct FrameCase {
    double shortest;
    double longest;
};
const FrameCase kFrameCases[] = {
    {1.0 / 1000.0, 1.0 / 1000.0}, {1.0 / 144.0, 1.0 / 144.0}, {1.0 / 60.0, 1.0 / 60.0},
    {1.0 / 30.0, 1.0 / 30.0},     {1.0 / 10.0, 1.0 / 10.0},   {1.0 / 5.0, 1.0 / 5.0},
    {1.0 / 3.0, 1.0 / 3.0},       {1.0 / 1000.0, 1.0 / 3.0},
};

void PrintTo(const FrameCase& frames, std::ostream* os) {
    *os << frames.shortest << ".." << frames.longest << " s";
}

test::FramePacer pacerFor(const FrameCase& frames) {
    return test::FramePacer(frames.shortest, frames.longest, kJitterSeed);
}

std::string frameCaseName(const ::testing::TestParamInfo<FrameCase>& info) {
    return pacerFor(info.param).name();
}

class GameplayTest : public test::SceneTest {
protected:
    scene::Plome* hero() const { return level->player; }
    vec3 heroAt() const { return level->player->getPosition(); }
    vec3 crateAt() const { return level->objects[scene::kFinishIndex]->getPosition(); }
    vec3 boxAt() const {
        const physics::Vec3 p = level->cube->actor->getGlobalPose().p;
        return vec3(p.x, p.y, p.z);
    }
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

    // On the flat snow, his whole foot on it (his centre at least his radius inside its
    // edge), standing, the run going on.
    void expectOnFlatSnow(const char* when) const {
        const levelgen::TrackQuery q = trackUnderHero();
        EXPECT_LE(q.distance, layout().trackHalfWidth - 0.95f) << when;
        EXPECT_NEAR(heroAt().y - q.surfaceY, kHeroCentre, 0.1f) << when;
        EXPECT_FALSE(level->gameOver) << when;
    }

    void placeHero(float x, float z, const vec3& way) { test::placeHero(*level, layout(), x, z, way); }
};

class FrameRateTest : public GameplayTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    test::FramePacer pacer = pacerFor(GetParam());
    double play(double seconds) { return pacer.play(*level, seconds); }
};

TEST_P(FrameRateTest, StandingStillTheGroundHolds) {
    const vec3 start = heroAt();
    play(2.0);
    EXPECT_NEAR(heroAt().x, start.x, 1e-3f);
    EXPECT_NEAR(heroAt().z, start.z, 1e-3f);
    EXPECT_NEAR(heroAt().y, start.y, 0.02f);
    expectOnTrack("after standing 2 s");
}

TEST_P(FrameRateTest, WalksTwentyMetresInTwoSecondsAndBacksAtSevenAndAHalf) {
    const vec3 start = heroAt();
    const vec3 facing = hero()->getOrientation();

    keys.press(GLFW_KEY_UP);
    play(2.0);
    const vec3 walked = heroAt() - start;
    std::printf("UP for 2 s at %s: %.3f m\n", pacer.name().c_str(), glm::dot(walked, facing));
    EXPECT_NEAR(glm::dot(walked, facing), 20.0f, 0.05f * 20.0f);
    EXPECT_NEAR(glm::length(walked - glm::dot(walked, facing) * facing - vec3(0.0f, walked.y, 0.0f)), 0.0f, 0.3f);
    expectOnTrack("after UP for 2 s");

    keys.release(GLFW_KEY_UP);
    keys.press(GLFW_KEY_DOWN);
    const vec3 turnAround = heroAt();
    play(1.0);
    EXPECT_NEAR(glm::dot(heroAt() - turnAround, facing), -7.5f, 0.05f * 7.5f);
    expectOnTrack("after DOWN for 1 s");
}

TEST_P(FrameRateTest, TurnsAQuarterPerSecondAndBothTurnKeysCancel) {
    keys.press(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_RIGHT);
    play(0.5);
    EXPECT_NEAR(glm::length(hero()->getOrientation() - vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hero()->motion.turnSwing, 0.0f);

    keys.release(GLFW_KEY_RIGHT);
    play(1.0);
    const vec3 facing = hero()->getOrientation();
    EXPECT_NEAR(facing.x, -1.0f, 1e-3f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-6f);
    EXPECT_NEAR(facing.z, 0.0f, 0.03f);
    // The body turned with it: its local -y (the way the model faces) is the facing.
    const vec3 bodyForward = -vec3(hero()->modelMatrix[1]);
    EXPECT_NEAR(glm::dot(bodyForward, facing), 1.0f, 1e-3f);
}

// SPACE held from rest: the rise the game's 60 steps a second give (30 steps of 10 m/s
// less the gravity step of two steps' fall time), at every frame rate.
TEST_P(FrameRateTest, HeldSpaceRisesToTheSameApexAndLandsOnTheTrack) {
    const float ground = heroAt().y;
    float apex = ground;
    keys.press(GLFW_KEY_SPACE);
    pacer.play(*level, 1.0, nullptr, [&] { apex = std::max(apex, heroAt().y); });
    keys.release(GLFW_KEY_SPACE);
    play(2.0);
    const float designRise = 30.0f * (10.0f - 0.981f * 2.0f) / 60.0f;
    std::printf("held jump at %s: rise %.3f m (design %.3f m)\n", pacer.name().c_str(), apex - ground, designRise);
    EXPECT_NEAR(apex - ground, designRise, 0.05f * designRise);
    // The feet clear the crate's 1.6 m top with room to walk on to it.
    EXPECT_GT(apex - ground, 1.6f + 1.0f);
    EXPECT_NEAR(heroAt().y, ground, 0.02f);
    expectOnTrack("after the jump");
}

// A tap that comes and goes inside one frame is one step's walk: never lost, never more.
TEST_P(FrameRateTest, ATapMovesOneStep) {
    play(0.5);
    const vec3 start = heroAt();
    keys.tap(GLFW_KEY_UP);
    pacer.frame(*level);
    play(0.5);
    const float moved = glm::length(heroAt() - start);
    EXPECT_GT(moved, 0.1f) << "the tap was lost";
    EXPECT_LT(moved, 0.3f);
}

// GLFW holds a tap until the key is next polled: a frame too short for a step keeps it for
// the next step.
TEST_F(GameplayTest, ATapInAFrameWithoutAStepWaitsForTheNext) {
    test::FramePacer(1.0 / 60.0).play(*level, 0.5);
    const vec3 start = heroAt();
    keys.tap(GLFW_KEY_UP);
    EXPECT_EQ(level->advance(0.25 / 60.0), 0);
    EXPECT_EQ(heroAt(), start);
    EXPECT_EQ(level->advance(1.0 / 60.0), 1);
    EXPECT_NEAR(glm::length(heroAt() - start), 10.0f / 60.0f, 0.01f);
    EXPECT_EQ(level->advance(1.0 / 60.0), 1);
    EXPECT_NEAR(glm::length(heroAt() - start), 10.0f / 60.0f, 0.01f);
}

TEST_P(FrameRateTest, ARockEndsTheRunAndRGoesOnFromThere) {
    const vec3 spot = spotFacingARock(layout());
    ASSERT_NE(spot, vec3(0.0f));
    placeHero(spot.x, spot.z, vec3(0.0f, 0.0f, -1.0f));

    // Walk into it; the contact report ends the run inside the hero's move, and the rest of
    // that step (animations, camera, spin) still runs.
    keys.press(GLFW_KEY_UP);
    bool lost = false;
    mat4 spinBefore = level->spinningRock->modelMatrix;
    const auto watch = [&] {
        if (level->gameOver && !lost) {
            lost = true;
            EXPECT_NE(level->spinningRock->modelMatrix, spinBefore);
            // The chase point behind the hero as it stands now (the height lags).
            const vec3 eye = vec3(hero()->modelMatrix * vec4(0.0f, scene::kChaseBehind, scene::kChaseAbove, 1.0f));
            EXPECT_NEAR(glm::length(vec2(level->camera->eye.x - eye.x, level->camera->eye.z - eye.z)), 0.0f, 1e-4f);
        }
        spinBefore = level->spinningRock->modelMatrix;
    };
    pacer.play(*level, 2.0, [&] { return lost; }, watch);
    ASSERT_TRUE(lost) << "never reached the rock";
    EXPECT_GT(heroAt().y, kFallHeight);
    const vec3 stoppedAt = heroAt();
    const vec3 facing = hero()->getOrientation();

    // R tapped alone: the hero still presses against the rock, so the run is lost again in
    // the same step, and the card still says why.
    keys.release(GLFW_KEY_UP);
    keys.tap(GLFW_KEY_R);
    pacer.frame(*level);
    play(0.2);
    EXPECT_TRUE(level->gameOver);
    EXPECT_EQ(level->run.note(), "You touched a rock");

    // R and DOWN: the flags clear and the hero backs away from where it stopped.
    keys.press(GLFW_KEY_R);
    keys.press(GLFW_KEY_DOWN);
    play(0.5);
    EXPECT_FALSE(level->gameOver);
    EXPECT_FALSE(level->gameWon);
    EXPECT_NEAR(glm::dot(heroAt() - stoppedAt, facing), -7.5f * 0.5f, 0.3f);
    EXPECT_EQ(hero()->getOrientation(), facing);
    expectOnTrack("after backing away from the rock");
}

// The capsule's round foot rests on the crate's edge with its centre off the lid: no win
// yet, and the overlay says where to stand; a step on to the middle wins.
TEST_F(GameplayTest, OnTheCratesEdgeTheRunGoesOnUntilTheWinSpot) {
    test::FramePacer pacer(1.0 / 60.0);
    pacer.play(*level, 1.0);  // the crate settles
    const vec3 crate = crateAt();
    const vec3 edge = crate + vec3(scene::kCrateHalfExtent + 0.5f, 2.5f, 0.0f);
    hero()->controller->setPosition(physics::ExtendedVec3(edge.x, edge.y, edge.z));
    hero()->setPosition(edge.x, edge.y, edge.z);
    pacer.play(*level, 1.0);
    ASSERT_FALSE(level->gameOver);
    EXPECT_GT(heroAt().y, crateAt().y + scene::kCrateHalfExtent) << "the hero did not come to rest on the crate";
    EXPECT_FALSE(level->gameWon);
    EXPECT_TRUE(level->standsOffTheWinSpot());
    // His body hides the lid from the chase camera: he turns see-through over the square.
    EXPECT_TRUE(level->decorationFade.heroCovers());
    EXPECT_LT(level->decorationFade.heroOpacity(), 1.0f);
    // The chase camera cannot show whether the square is in front of him or behind: the
    // overlay says which way it lies, by his facing. He stands on the crate's +x side.
    struct WayCase {
        vec3 facing;
        scene::WinSpotWay way;
    };
    const WayCase kWays[] = {
        {{0.0f, 0.0f, -1.0f}, scene::WinSpotWay::Left},  // facing -z, his left is -x
        {{0.0f, 0.0f, 1.0f}, scene::WinSpotWay::Right},
        {{-1.0f, 0.0f, 0.0f}, scene::WinSpotWay::Ahead},
        {{1.0f, 0.0f, 0.0f}, scene::WinSpotWay::Behind},
        {glm::normalize(vec3(-1.0f, 0.0f, -0.5f)), scene::WinSpotWay::Ahead},  // mostly towards it
    };
    const vec3 facing = hero()->direction;
    for (const WayCase& c : kWays) {
        hero()->direction = c.facing;
        EXPECT_EQ(level->wayToTheWinSpot(), c.way) << c.facing.x << ", " << c.facing.z;
    }
    hero()->direction = facing;

    const vec3 middle = crateAt() + vec3(0.0f, 2.5f, 0.0f);
    hero()->controller->setPosition(physics::ExtendedVec3(middle.x, middle.y, middle.z));
    hero()->setPosition(middle.x, middle.y, middle.z);
    pacer.play(*level, 1.0);
    EXPECT_TRUE(level->gameWon);
    EXPECT_FALSE(level->standsOffTheWinSpot());
    EXPECT_EQ(level->wayToTheWinSpot(), scene::WinSpotWay::None);
}

// Off the track the lake takes the hero; R brings him back where he last stood on the
// track, facing along it, and the run goes on from there as practice, its clock from where
// it stood. Left in the water he would only be lost again at once.
TEST_P(FrameRateTest, SteppingOffTheTrackIsLostAndRBringsHimBackAsPractice) {
    keys.press(GLFW_KEY_LEFT);
    play(1.0);
    keys.release(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_UP);
    pacer.play(*level, 4.0, [&] { return level->gameOver; });
    ASSERT_TRUE(level->gameOver);
    EXPECT_LT(heroAt().y, kFallHeight);
    EXPECT_GT(trackUnderHero().distance, layout().trackHalfWidth);
    const uint32_t clockAtLoss = level->run.clock().steps();

    keys.release(GLFW_KEY_UP);
    keys.press(GLFW_KEY_R);
    pacer.play(*level, 0.1);
    keys.release(GLFW_KEY_R);
    EXPECT_FALSE(level->gameOver);
    expectOnFlatSnow("just after R");
    // Where he walked off: by the start, facing along the track (-z there).
    EXPECT_NEAR(heroAt().z, layout().start.z, 1.0f);
    EXPECT_NEAR(glm::dot(hero()->getOrientation(), vec3(0.0f, 0.0f, -1.0f)), 1.0f, 1e-3f);
    const vec3 bodyForward = -vec3(hero()->modelMatrix[1]);
    EXPECT_NEAR(glm::dot(bodyForward, hero()->getOrientation()), 1.0f, 1e-3f) << "the body faces the way too";
    // The camera is behind him at once, not still looking at the lake.
    const vec3 eye = vec3(hero()->modelMatrix * vec4(0.0f, scene::kChaseBehind, scene::kChaseAbove, 1.0f));
    EXPECT_NEAR(glm::length(vec2(level->camera->eye.x - eye.x, level->camera->eye.z - eye.z)), 0.0f, 0.5f);
    EXPECT_FALSE(level->run.isRecord());
    EXPECT_EQ(level->run.snapshot().practiceNote, "Not a record: the run was lost");

    // He stands there, and walks on along the track.
    play(1.0);
    expectOnFlatSnow("standing after R");
    keys.press(GLFW_KEY_UP);
    play(1.0);
    keys.release(GLFW_KEY_UP);
    expectOnFlatSnow("walking on after R");
    EXPECT_GT(level->run.clock().steps(), clockAtLoss);
}

TEST_P(FrameRateTest, AutopilotPlaysToTheCrateAndWins) {
    test::Autopilot pilot(layout(), keys);
    const double timeLimit = 90.0;  // seconds; a clean run takes well under half of it
    double played = 0.0;
    while (played < timeLimit && !level->gameWon && !level->gameOver) {
        const double frameTime = pacer.next();
        pilot.steer(heroAt(), hero()->getOrientation(), crateAt(), static_cast<float>(frameTime));
        glUseProgram(mainShader->program);
        level->advance(frameTime);
        played += frameTime;
    }
    std::printf("autopilot at %s: %s after %.2f s at (%.2f, %.2f, %.2f), crate (%.2f, %.2f, %.2f)\n",
                pacer.name().c_str(), level->gameWon ? "won" : "not won", played, heroAt().x, heroAt().y,
                heroAt().z, crateAt().x, crateAt().y, crateAt().z);
    EXPECT_FALSE(level->gameOver) << "touched a rock or fell";
    EXPECT_TRUE(level->gameWon);
    // Along the whole track, through every gate: a record.
    EXPECT_TRUE(level->run.checkpoints().allPassed()) << level->run.checkpoints().passed() << " gates";
    EXPECT_TRUE(level->run.newBest());
    EXPECT_EQ(level->run.note(), "");
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FrameRateTest, ::testing::ValuesIn(kFrameCases), frameCaseName);

// Per-track cases are named trackN: the sanitizer's run keeps track 1's only.
std::string trackName(const ::testing::TestParamInfo<int>& info) {
    return "track" + std::to_string(info.param);
}

// R after a fall on every track (each has its lake): walked off the track to the left by
// the start, to the right in its middle, and to the inner side of its sharpest bend, the
// hero comes back standing on that track's flat snow, facing along it, and stays there.
class BackOnTrackTest : public test::SceneTest, public ::testing::WithParamInterface<int> {
protected:
    BackOnTrackTest() { trackNumber = GetParam(); }
};

TEST_P(BackOnTrackTest, RAfterAFallStandsHimOnTheTrackFacingAlongIt) {
    const levelgen::LevelLayout& layout = levelgen::levelLayout(trackNumber);
    const std::vector<levelgen::Waypoint>& track = layout.track;
    const auto wayAt = [&](size_t i) {
        const size_t a = std::min(i, track.size() - 2);
        return glm::normalize(vec3(track[a + 1].x - track[a].x, 0.0f, track[a + 1].z - track[a].z));
    };
    // No rock near where he walks off: the fall, not a rock, must end the run.
    const auto clearOfRocks = [&](size_t i) {
        for (const glm::vec3& rock : layout.rocks) {
            if (glm::length(vec2(rock.x - track[i].x, rock.z - track[i].z)) < 6.0f) {
                return false;
            }
        }
        return true;
    };
    const auto clearFrom = [&](size_t i) {
        while (i + 2 < track.size() && !clearOfRocks(i)) {
            ++i;
        }
        return i;
    };
    // The sharpest bend: the greatest turn over 5 m either side; its inner side is the way it
    // turns (left: positive).
    size_t bend = 5;
    float sharpest = 0.0f;
    for (size_t i = 5; i + 6 < track.size(); ++i) {
        const vec3 in = wayAt(i - 5);
        const vec3 out = wayAt(i);
        const float turn = std::atan2(in.z * out.x - in.x * out.z, glm::dot(in, out));
        if (std::fabs(turn) > std::fabs(sharpest) && clearOfRocks(i)) {
            sharpest = turn;
            bend = i;
        }
    }
    struct Spot {
        const char* name;
        size_t waypoint;
        bool left;  // walks off to the left of the track's way
    };
    const Spot spots[] = {
        {"by the start", clearFrom(0), true},
        {"in the middle", clearFrom(track.size() / 2), false},
        {"at the sharpest bend's inner side", bend, sharpest > 0.0f},
    };
    test::FramePacer pacer(1.0 / 60.0);
    for (const Spot& spot : spots) {
        level->startNewRun();
        const levelgen::Waypoint& w = track[spot.waypoint];
        const vec3 way = wayAt(spot.waypoint);
        // A quarter turn anticlockwise seen from above is the left.
        const vec3 left(way.z, 0.0f, -way.x);
        test::placeHero(*level, layout, w.x, w.z, spot.left ? left : -left);
        keys.press(GLFW_KEY_UP);
        pacer.play(*level, 4.0, [&] { return level->gameOver; });
        keys.releaseAll();
        ASSERT_TRUE(level->gameOver) << spot.name << ": never fell";
        ASSERT_EQ(level->run.note(), "You fell into the lake") << spot.name;

        keys.press(GLFW_KEY_R);
        pacer.play(*level, 0.1);
        keys.release(GLFW_KEY_R);
        pacer.play(*level, 1.0);
        const vec3 p = level->player->getPosition();
        const levelgen::TrackQuery q = levelgen::queryTrack(layout, p.x, p.z);
        EXPECT_FALSE(level->gameOver) << spot.name << ": " << level->run.note();
        EXPECT_LE(q.distance, layout.trackHalfWidth - 0.95f) << spot.name;
        EXPECT_NEAR(p.y - q.surfaceY, kHeroCentre, 0.1f) << spot.name;
        // Back near where he walked off, facing the track's way there.
        EXPECT_LT(glm::length(vec2(p.x - w.x, p.z - w.z)), layout.trackHalfWidth) << spot.name;
        size_t nearest = 0;
        for (size_t i = 0; i < track.size(); ++i) {
            if (glm::length(vec2(track[i].x - p.x, track[i].z - p.z)) <
                glm::length(vec2(track[nearest].x - p.x, track[nearest].z - p.z))) {
                nearest = i;
            }
        }
        EXPECT_GT(glm::dot(level->player->getOrientation(), wayAt(nearest)), 0.99f) << spot.name;
        EXPECT_FALSE(level->run.isRecord()) << spot.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, BackOnTrackTest, ::testing::Range(1, levelgen::kTrackCount + 1), trackName);

// The corridor reaches 4 m beyond the track's flat snow (track 4's broad slope by the lake
// lies in it): in its last 2 m a record run is warned, with the way back, before it leaves;
// never on the track or its shoulder. Read from the overlay as it draws the scene's run, one
// step after the hero is put there, facing along the track with the track on his left.
class CorridorWarningTest : public test::SceneTest, public ::testing::WithParamInterface<int> {
protected:
    CorridorWarningTest() { trackNumber = GetParam(); }
};

TEST_P(CorridorWarningTest, TheLastMetresOfTheCorridorWarnAndTheTrackDoesNot) {
    const levelgen::LevelLayout& layout = levelgen::levelLayout(trackNumber);
    const trial::CorridorTable& corridor = level->run.corridor().data();
    ASSERT_TRUE(level->run.corridor().hasTable());
    const float edge = corridor.halfWidth + corridor.margin;
    struct OffsetCase {
        const char* name;
        float across;  // metres right of the centreline
        bool warned;
        bool record;   // still a record run after the step
    };
    const OffsetCase cases[] = {
        {"on the centreline", 0.0f, false, true},
        {"at the flat snow's edge", corridor.halfWidth - 0.1f, false, true},
        {"on the shoulder", corridor.halfWidth + 1.0f, false, true},
        {"just before the last 2 m", edge - trial::kCorridorWarning - 0.3f, false, true},
        {"in the last 2 m", edge - trial::kCorridorWarning + 0.3f, true, true},
        {"at the corridor's edge", edge - 0.3f, true, true},
        {"beyond it", edge + 0.5f, false, false},
    };
    // Where the rocks are farthest from the track in its middle third: none is touched here.
    size_t at = layout.track.size() / 3;
    float clearest = 0.0f;
    for (size_t i = layout.track.size() / 3; i < 2 * layout.track.size() / 3; ++i) {
        float nearest = 1e9f;
        for (const glm::vec3& rock : layout.rocks) {
            nearest = std::min(nearest, glm::length(vec2(rock.x - layout.track[i].x, rock.z - layout.track[i].z)));
        }
        if (nearest > clearest) {
            clearest = nearest;
            at = i;
        }
    }
    const levelgen::Waypoint& w = layout.track[at];
    const levelgen::Waypoint& next = layout.track[at + 1];
    const vec3 way = glm::normalize(vec3(next.x - w.x, 0.0f, next.z - w.z));
    const vec3 right(-way.z, 0.0f, way.x);
    std::vector<std::string> lines;
    setHudTextSink([&](Shader*, const std::string& text, float, float, float, glm::vec3) { lines.push_back(text); });
    renderSettings.showHelp = false;
    for (const OffsetCase& c : cases) {
        level->startNewRun();
        const vec3 spot = vec3(w.x, 0.0f, w.z) + right * c.across;
        test::placeHero(*level, layout, spot.x, spot.z, way);
        step(1.0f / 60.0f);
        lines.clear();
        renderHud();
        const bool warned = std::find(lines.begin(), lines.end(), "Back to the track") != lines.end();
        const float off = level->run.corridor().distance(level->player->getPosition());
        EXPECT_EQ(warned, c.warned) << c.name << ", " << off << " m off";
        EXPECT_EQ(level->run.isRecord(), c.record) << c.name;
        if (c.warned) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), "It is to your left"), lines.end()) << c.name;
        }
    }
    setHudTextSink(nullptr);
    renderSettings.showHelp = true;
}

INSTANTIATE_TEST_SUITE_P(Tracks, CorridorWarningTest, ::testing::Range(1, levelgen::kTrackCount + 1), trackName);

// On a 144 Hz screen the steps and the frames never line up; the drawn hero still moves on
// by the same amount every frame, neither standing still for a frame nor leaping a step.
TEST_F(GameplayTest, DrawnHeroWalksSmoothlyAt144Hz) {
    test::FramePacer pacer(1.0 / 144.0);
    keys.press(GLFW_KEY_UP);
    pacer.play(*level, 0.5);
    const float perFrame = 10.0f / 144.0f;  // metres at 10 m/s
    vec3 drawn = vec3(hero()->drawMatrix[3]);
    for (int frame = 0; frame < 144; ++frame) {
        pacer.frame(*level);
        const vec3 now = vec3(hero()->drawMatrix[3]);
        const float advance = glm::length(vec2(now.x - drawn.x, now.z - drawn.z));
        EXPECT_NEAR(advance, perFrame, 0.1f * perFrame) << "frame " << frame;
        drawn = now;
    }
}

// The 0.8 m box that fell onto the track in front of the start: walked into, it slides
// ahead of the hero (the same at every frame rate), and the hero stays on the snow. Its
// top edge meets the capsule's round bottom too steeply to step on.
class FallenBoxTest : public GameplayTest, public ::testing::WithParamInterface<double> {};

TEST_P(FallenBoxTest, WalkingIntoItPushesItAlongTheTrack) {
    test::FramePacer pacer(GetParam());
    pacer.play(*level, 3.0);  // the box falls 10 m and settles
    const vec3 boxBefore = boxAt();
    const float ground = heroAt().y;
    ASSERT_LT(boxBefore.z, heroAt().z - 3.0f) << "the box should lie ahead of the hero";

    keys.press(GLFW_KEY_UP);
    float highest = ground;
    pacer.play(*level, 1.5, nullptr, [&] { highest = std::max(highest, heroAt().y); });
    keys.release(GLFW_KEY_UP);
    pacer.play(*level, 1.0);
    const vec3 pushed = boxAt() - boxBefore;
    std::printf("box at %s: pushed %.2f m along -z, hero rose %.2f m\n", pacer.name().c_str(), -pushed.z,
                highest - ground);
    EXPECT_GT(-pushed.z, 1.0f);
    EXPECT_LT(highest - ground, 0.3f) << "the hero climbed the box";
    EXPECT_FALSE(level->gameOver);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FallenBoxTest, ::testing::Values(1.0 / 60.0, 1.0 / 10.0, 1.0 / 5.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return test::FramePacer(info.param).name();
                         });

// The crate is pushed along the track; the finish goes with it, and the run is won there.
TEST_F(GameplayTest, PushedCrateTakesTheFinishAlong) {
    test::FramePacer pacer(1.0 / 60.0);
    pacer.play(*level, 1.0);  // the crate settles
    const std::vector<levelgen::Waypoint>& track = layout().track;
    const levelgen::Waypoint& end = track.back();
    const levelgen::Waypoint& before = track[track.size() - 6];
    const vec3 way = glm::normalize(vec3(end.x - before.x, 0.0f, end.z - before.z));
    const vec3 crateBefore = crateAt();
    // A short run-up between the capsule's skin and the crate's side: a gentle push.
    const vec3 spot = crateBefore - way * (0.8f + 1.05f + 0.1f);
    placeHero(spot.x, spot.z, way);

    keys.press(GLFW_KEY_UP);
    pacer.play(*level, 0.3);
    keys.release(GLFW_KEY_UP);
    pacer.play(*level, 2.0);
    const vec3 moved = crateAt() - crateBefore;
    std::printf("crate pushed %.2f m along the track\n", glm::dot(moved, way));
    EXPECT_GT(glm::dot(moved, way), 0.5f);
    EXPECT_FALSE(level->gameWon) << "walking into the crate's side is no finish";

    keys.press(GLFW_KEY_DOWN);
    pacer.play(*level, 0.5);
    keys.release(GLFW_KEY_DOWN);
    test::Autopilot pilot(layout(), keys);
    pacer.play(*level, 20.0, [&] {
        pilot.steer(heroAt(), hero()->getOrientation(), crateAt(), static_cast<float>(1.0 / 60.0));
        return level->gameWon || level->gameOver;
    });
    EXPECT_TRUE(level->gameWon);
    EXPECT_FALSE(level->gameOver);
    EXPECT_GT(glm::length(crateAt() - crateBefore), 0.5f) << "won at the crate's old place";
}

using test::SceneTest;

TEST_F(SceneTest, MonitorAndWaterAdvanceAFramePerTenthOfASecondAndWrap) {
    // Game steps of 0.04 s, called directly (the frame loop's steps are 1/60 s): 0.04, 0.08,
    // 0.12 passes a tenth, so every third update advances.
    const float dt = 0.04f;
    auto textureOf = [](scene::SceneObject* object) {
        return static_cast<scene::Geometry*>(object)->model->meshes[0]->texture;
    };
    EXPECT_EQ(textureOf(level->monitor), level->textures[0].get());
    EXPECT_EQ(textureOf(level->water), level->textures[8].get());
    // Sixteen advances: the monitor wraps to frame 0 after 14, the water after 16.
    for (int update = 1; update <= 48; ++update) {
        level->update(dt);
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
    level->run.fall();
    const physics::Vec3 boxBefore = level->cube->actor->getGlobalPose().p;
    const mat4 cubeBefore = level->cube->modelMatrix;
    const mat4 heroBefore = level->player->modelMatrix;
    const mat4 spinBefore = level->spinningRock->modelMatrix;
    const vec3 eyeBefore = level->camera->eye;
    keys.press(GLFW_KEY_UP);
    keys.press(GLFW_KEY_LEFT);
    test::FramePacer(1.0 / 60.0).play(*level, 0.5);
    // The box dropped 10 m above the start falls on in the world...
    EXPECT_LT(level->cube->actor->getGlobalPose().p.y, boxBefore.y - 0.5f);
    // ...while nothing drawn moves and no time passes for the animations.
    EXPECT_EQ(level->cube->modelMatrix, cubeBefore);
    EXPECT_EQ(level->cube->drawMatrix, cubeBefore);
    EXPECT_EQ(level->player->drawMatrix, heroBefore);
    EXPECT_EQ(level->spinningRock->drawMatrix, spinBefore);
    EXPECT_EQ(level->camera->drawEye, eyeBefore);
    EXPECT_EQ(level->videoTimer, 0.0f);
    EXPECT_TRUE(level->gameOver);
}

// A frame runs as many whole steps as its time holds, carries the rest over, and never
// catches up more than half a second.
TEST_F(SceneTest, FramesRunWholeStepsAndCatchUpAtMostHalfASecond) {
    struct FrameCase {
        double frameTime;
        int steps;
        float fraction;
    };
    const FrameCase frames[] = {
        {0.25 / 60.0, 0, 0.25f}, {0.5 / 60.0, 0, 0.75f}, {0.5 / 60.0, 1, 0.25f},
        {2.5 / 60.0, 2, 0.75f},  {5.0, 30, 0.75f},       {0.25 / 60.0, 1, 0.0f},
    };
    for (const FrameCase& frame : frames) {
        EXPECT_EQ(level->advance(frame.frameTime), frame.steps) << frame.frameTime;
        EXPECT_NEAR(level->stepFraction, frame.fraction, 1e-4f) << frame.frameTime;
    }
}

}  // namespace
}  // namespace quarn
