// A fair race against the clock on the generated level: the crate takes a landing without
// flying off, a crate lost into the lake ends the run with a word, a win over the lake is no
// record, and the clock waits for the player's first move. Played frame by frame through
// the game's own fixed-step loop at 60, 10 and 3 frames a second.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/hud.h"
#include "app/keys.h"
#include "app/shell.h"
#include "physics/actor.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/frame_pacer.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

constexpr float kHeroCentre = 1.35f;   // capsule centre above the surface it stands on
constexpr float kCrateHalf = 0.8f;     // metres, half the crate's edge
constexpr float kFallHeight = -1.1f;   // metres: below this the run is lost
constexpr float kWalkSpeed = 10.0f;    // metres per second

class FairRunTest : public test::SceneTest, public ::testing::WithParamInterface<double> {
protected:
    test::FramePacer pacer{GetParam()};

    scene::Plome* hero() const { return level->player; }
    vec3 heroAt() const { return level->player->getPosition(); }
    vec3 crateAt() const { return level->objects[scene::kFinishIndex]->getPosition(); }
    const levelgen::LevelLayout& layout() const { return levelgen::levelLayout(); }

    // The centreline point `back` metres before the track's end, and the way on there.
    vec3 trackPoint(float back, vec3* way) const {
        const std::vector<levelgen::Waypoint>& track = layout().track;
        float along = 0.0f;
        size_t i = track.size() - 1;
        while (i > 1 && along < back) {
            along += std::hypot(track[i].x - track[i - 1].x, track[i].z - track[i - 1].z);
            --i;
        }
        *way = glm::normalize(vec3(track[i + 1].x - track[i].x, 0.0f, track[i + 1].z - track[i].z));
        return vec3(track[i].x, track[i].surfaceY, track[i].z);
    }

    void placeHero(float x, float z, const vec3& way) { test::placeHero(*level, layout(), x, z, way); }

    // Presses LEFT or RIGHT towards target and UP when roughly facing it.
    void steerTowards(const vec3& target) {
        const vec3 facing = hero()->getOrientation();
        const vec3 to = target - heroAt();
        const float angle = std::atan2(facing.z * to.x - facing.x * to.z, facing.x * to.x + facing.z * to.z);
        const float turnStep = 1.5707964f * static_cast<float>(GetParam());
        keys.release(GLFW_KEY_LEFT);
        keys.release(GLFW_KEY_RIGHT);
        if (angle > 0.5f * turnStep) {
            keys.press(GLFW_KEY_LEFT);
        } else if (angle < -0.5f * turnStep) {
            keys.press(GLFW_KEY_RIGHT);
        }
        if (std::fabs(angle) < 0.5f) {
            keys.press(GLFW_KEY_UP);
        } else {
            keys.release(GLFW_KEY_UP);
        }
    }

    // The autopilot plays on from where the hero stands until a result or the time is up.
    void autopilotFinishes(double seconds) {
        test::Autopilot pilot(layout(), keys);
        pacer.play(*level, seconds, [&] {
            if (level->gameWon || level->gameOver) {
                return true;
            }
            pilot.steer(heroAt(), hero()->getOrientation(), crateAt(), static_cast<float>(GetParam()));
            return false;
        });
        keys.releaseAll();
    }
};

// A full jump onto the crate leaves it where it stood (well, within half a metre), and the
// winner comes to rest standing on it.
TEST_P(FairRunTest, AFullJumpOntoTheCrateBarelyMovesIt) {
    pacer.play(*level, 1.0);  // the crate settles
    vec3 way;
    const vec3 spot = trackPoint(12.0f, &way);
    placeHero(spot.x, spot.z, way);
    // The autopilot's run-up may nudge the crate at a slow frame rate: measured from the
    // take-off.
    test::Autopilot pilot(layout(), keys);
    bool tookOff = false;
    vec3 crateBefore(0.0f);
    pacer.play(*level, 20.0, [&] {
        if (level->gameWon || level->gameOver) {
            return true;
        }
        pilot.steer(heroAt(), hero()->getOrientation(), crateAt(), static_cast<float>(GetParam()));
        if (!tookOff && keys.keys.count(GLFW_KEY_SPACE) > 0) {
            tookOff = true;
            crateBefore = crateAt();
        }
        return false;
    });
    keys.releaseAll();
    ASSERT_TRUE(level->gameWon);
    ASSERT_FALSE(level->gameOver);
    ASSERT_TRUE(tookOff);
    const float movedAtWin = glm::length(vec2(crateAt().x - crateBefore.x, crateAt().z - crateBefore.z));
    pacer.play(*level, 2.0);
    const float movedAfter = glm::length(vec2(crateAt().x - crateBefore.x, crateAt().z - crateBefore.z));
    std::printf("jump onto the crate at %s: moved %.3f m at the win, %.3f m after\n", pacer.name().c_str(),
                movedAtWin, movedAfter);
    EXPECT_LT(movedAtWin, 0.5f);
    EXPECT_LT(movedAfter, 0.5f);
    // Standing on its top, not hanging where the win found him.
    EXPECT_NEAR(heroAt().y, crateAt().y + kCrateHalf + kHeroCentre, 0.1f)
        << "hero " << heroAt().x << ", " << heroAt().y << ", " << heroAt().z << " crate " << crateAt().x << ", "
        << crateAt().y << ", " << crateAt().z;
    EXPECT_TRUE(level->gameWon);
}

// Walked into, the crate gives way slowly; the falling box ahead of the start still slides
// off at the hero's pace (see the gameplay tests).
TEST_P(FairRunTest, WalkingIntoTheCratePushesItWellUnderWalkingSpeed) {
    pacer.play(*level, 1.0);
    vec3 way;
    trackPoint(0.0f, &way);
    const vec3 crateBefore = crateAt();
    const vec3 spot = crateBefore - way * (kCrateHalf + 1.05f + 0.1f);
    placeHero(spot.x, spot.z, way);
    keys.press(GLFW_KEY_UP);
    pacer.play(*level, 1.0);
    keys.releaseAll();
    const float pushed = glm::dot(crateAt() - crateBefore, way);
    std::printf("crate walked into at %s: %.2f m in 1 s\n", pacer.name().c_str(), pushed);
    EXPECT_GT(pushed, 0.1f) << "the crate can still be pushed";
    EXPECT_LT(pushed, 0.3f * kWalkSpeed);
}

// Over the ridge's edge the crate falls into the lake, and the run ends there, saying why.
// (Pushed off by the hero, it may also come to rest on a ledge of the slope, where it can
// still be reached; the crate is set going over the wall here so that it surely falls.)
TEST_P(FairRunTest, TheCrateOffTheRidgeEndsTheRunWithALine) {
    pacer.play(*level, 1.0);
    keys.tap(GLFW_KEY_UP);  // the run is under way
    pacer.frame(*level);
    vec3 way;
    const vec3 end = trackPoint(0.0f, &way);
    const vec3 side(-way.z, 0.0f, way.x);
    const vec3 over = end + side * (layout().trackHalfWidth + 3.5f);
    physics::RigidDynamic* crate =
        static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get())->dynamicActor;
    crate->setGlobalPose(physics::Transform(physics::Vec3(over.x, end.y + kCrateHalf, over.z)));
    crate->setLinearVelocity(physics::Vec3(side.x, 0.0f, side.z) * 2.0f);
    pacer.play(*level, 10.0, [&] { return level->gameOver; });
    ASSERT_TRUE(level->gameOver) << "crate at " << crateAt().x << ", " << crateAt().y << ", " << crateAt().z;
    EXPECT_LT(crateAt().y, kFallHeight);
    EXPECT_FALSE(level->gameWon);
    EXPECT_EQ(level->run.note(), "The crate fell into the lake");
    // R cannot bring it back: the run stays lost until a new one.
    keys.press(GLFW_KEY_R);
    pacer.play(*level, 0.5);
    keys.releaseAll();
    EXPECT_TRUE(level->gameOver);
    level->startNewRun();
    EXPECT_FALSE(level->gameOver);
    EXPECT_EQ(level->run.note(), "");
    EXPECT_GT(crateAt().y, 0.0f);
}

// Rising again and again in the air carries the hero over the lake, past most of the
// track's gates, to its last stretch: the win there shows, but is no record.
TEST_P(FairRunTest, AFlyOverTheLakeWinsWithoutARecord) {
    vec3 way;
    const vec3 landing = trackPoint(22.0f, &way);
    float highest = heroAt().y;
    const trial::Corridor& corridor = level->run.corridor();
    ASSERT_TRUE(corridor.hasTable());
    const float limit = corridor.data().halfWidth + corridor.data().margin;
    bool offTrack = false;
    // The record run ends in the very step the hero leaves the corridor, alive.
    const auto eachStep = [&] {
        const bool outside = corridor.distance(heroAt()) > limit;
        if (!offTrack && outside) {
            offTrack = true;
            EXPECT_FALSE(level->gameOver);
            EXPECT_EQ(level->run.record().reason(), "Off the track: not a record");
        }
        EXPECT_EQ(level->run.record().isRecord(), !offTrack);
    };
    keys.press(GLFW_KEY_SPACE);
    pacer.play(
        *level, 60.0,
        [&] {
            const vec3 p = heroAt();
            highest = std::max(highest, p.y);
            const float left = glm::length(vec2(landing.x - p.x, landing.z - p.z));
            if (left < 3.0f) {
                return true;
            }
            steerTowards(landing);
            return level->gameOver;
        },
        eachStep);
    keys.releaseAll();
    EXPECT_TRUE(offTrack) << "the flight never left the corridor";
    ASSERT_FALSE(level->gameOver) << "fell on the way, at " << heroAt().x << ", " << heroAt().z;
    pacer.play(*level, 3.0, [&] { return level->gameOver; });  // down onto the track
    ASSERT_FALSE(level->gameOver);
    const size_t passed = level->run.checkpoints().passed();
    autopilotFinishes(20.0);
    std::printf("fly-over at %s: highest %.1f m, %zu of %zu gates before landing\n", pacer.name().c_str(),
                highest, passed, level->run.checkpoints().table().size());
    ASSERT_TRUE(level->gameWon) << "hero " << heroAt().x << ", " << heroAt().y << ", " << heroAt().z
                                << " landing " << landing.x << ", " << landing.z << " lost " << level->gameOver;
    EXPECT_FALSE(level->run.checkpoints().allPassed());
    EXPECT_FALSE(level->run.newBest());
    EXPECT_FALSE(level->run.bestTime().hasBest());
    EXPECT_EQ(level->run.note(), "Off the track: not a record");
}

// Standing, the clock shows 0 however long; the step of the first move counts, and every
// step after it, exactly.
TEST_P(FairRunTest, TheClockStaysAtZeroUntilTheFirstMove) {
    pacer.play(*level, 2.0);
    EXPECT_EQ(level->run.clock().steps(), 0u);
    EXPECT_FALSE(level->run.clock().started());
    keys.tap(GLFW_KEY_LEFT);
    const int firstFrame = pacer.frame(*level);
    ASSERT_GT(firstFrame, 0);
    EXPECT_TRUE(level->run.clock().started());
    EXPECT_EQ(level->run.clock().steps(), static_cast<uint32_t>(firstFrame));
    int after = 0;
    pacer.play(*level, 1.0, nullptr, [&] { ++after; });
    EXPECT_EQ(level->run.clock().steps(), static_cast<uint32_t>(firstFrame + after));
}

// A rock touched loses the record run for good: R goes on from there as practice (the timer
// says so), and reaching the crate through every gate wins, but keeps no best time and says
// why.
TEST_P(FairRunTest, ARunThatTouchedARockAndWentOnWithRSetsNoRecord) {
    test::Autopilot pilot(layout(), keys);
    const std::array<glm::vec3, 12>& rocks = layout().rocks;
    bool touched = false;
    double backing = 0.0;  // seconds left of walking back from the rock
    pacer.play(*level, 120.0, [&] {
        if (level->gameWon) {
            return true;
        }
        if (level->gameOver) {
            if (!touched) {
                touched = true;
                EXPECT_EQ(level->run.note(), "You touched a rock");
                EXPECT_FALSE(level->run.record().isRecord());
            }
            // R: the run goes on from where the hero stands, backing off the rock (held
            // with R, or the hero leaning on it loses again in the same step).
            keys.releaseAll();
            keys.press(GLFW_KEY_R);
            keys.press(GLFW_KEY_DOWN);
            backing = 0.6;
            return false;
        }
        if (backing > 0.0) {
            EXPECT_FALSE(level->run.record().isRecord());
            keys.release(GLFW_KEY_R);
            backing -= GetParam();
            if (backing <= 0.0) {
                keys.release(GLFW_KEY_DOWN);
            }
            return false;
        }
        const vec3 p = heroAt();
        if (!touched) {
            // Into the first rock the run comes near.
            for (const glm::vec3& rock : rocks) {
                if (glm::length(vec2(rock.x - p.x, rock.z - p.z)) < 6.0f && rock.y > p.y - 2.0f) {
                    steerTowards(rock);
                    return false;
                }
            }
        }
        pilot.steer(p, hero()->getOrientation(), crateAt(), static_cast<float>(GetParam()));
        return false;
    });
    keys.releaseAll();
    ASSERT_TRUE(touched) << "no rock was touched";
    ASSERT_TRUE(level->gameWon) << "hero " << heroAt().x << ", " << heroAt().y << ", " << heroAt().z << " crate "
                                << crateAt().x << ", " << crateAt().y << ", " << crateAt().z << " lost "
                                << level->gameOver << " " << level->run.note();
    EXPECT_TRUE(level->run.checkpoints().allPassed())
        << level->run.checkpoints().passed() << " of " << level->run.checkpoints().table().size() << " gates";
    EXPECT_FALSE(level->run.record().isRecord());
    EXPECT_FALSE(level->run.newBest());
    EXPECT_FALSE(level->run.bestTime().hasBest());
    EXPECT_EQ(level->run.note(), "Not a record: the run was lost");
    // Only a new run is a record run again.
    level->startNewRun();
    EXPECT_TRUE(level->run.record().isRecord());
}

// A key acts for the steps it was held at, wherever in a frame it came and went: a 50 ms UP
// walks half a metre and a 100 ms LEFT turns 9 degrees, give or take one step, at every rate;
// a tap shorter than a step acts in exactly one.
TEST_P(FairRunTest, AKeyActsForAsLongAsItWasHeld) {
    struct HeldCase {
        const char* name;
        int key;
        double held;     // seconds between press and release
        float metres;    // walked
        float degrees;   // turned, either way
        float slack;     // one step's worth, or nothing for a tap
        bool turns;
    };
    const HeldCase cases[] = {
        {"UP for 50 ms", GLFW_KEY_UP, 0.05, 0.5f, 0.0f, 0.17f, false},
        {"UP for 200 ms", GLFW_KEY_UP, 0.2, 2.0f, 0.0f, 0.17f, false},
        {"LEFT for 100 ms", GLFW_KEY_LEFT, 0.1, 0.0f, 9.0f, 2.0f, true},
        {"RIGHT tapped for 4 ms", GLFW_KEY_RIGHT, 0.004, 0.0f, 1.5f, 0.01f, true},
    };
    // Early, midway and late in a frame.
    const double phases[] = {0.1, 0.5, 0.93};
    const double frameTime = GetParam();
    for (const HeldCase& c : cases) {
        for (double phase : phases) {
            level->startNewRun();
            pacer.play(*level, 0.5);  // the hero comes to rest
            const vec3 from = heroAt();
            const vec3 facing = hero()->getOrientation();
            const double pressed = pacer.now() + phase * frameTime;
            keys.pressAt(c.key, pressed);
            keys.releaseAt(c.key, pressed + c.held);
            pacer.play(*level, c.held + 2.0 * frameTime + 0.1);
            keys.releaseAll();
            const vec3 to = heroAt();
            const vec3 now = hero()->getOrientation();
            const float walked = glm::length(vec2(to.x - from.x, to.z - from.z));
            const float turned =
                std::fabs(glm::degrees(std::atan2(facing.z * now.x - facing.x * now.z, glm::dot(facing, now))));
            const std::string what = std::string(c.name) + " at " + pacer.name() + ", " +
                                     std::to_string(phase) + " into a frame";
            EXPECT_NEAR(walked, c.metres, c.turns ? 0.05f : c.slack) << what;
            EXPECT_NEAR(turned, c.degrees, c.turns ? c.slack : 0.5f) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, FairRunTest, ::testing::Values(1.0 / 60.0, 1.0 / 10.0, 1.0 / 3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return test::FramePacer(info.param).name();
                         });

using test::SceneTest;

// A tap made while nothing could move is dropped: P or ENTER do not set it off afterwards.
TEST_F(SceneTest, AKeyTappedWhilePausedOrOverDoesNotActAfterwards) {
    struct StillCase {
        const char* name;
        void (*stop)(scene::Scene& level);
        int goKey;
    };
    const StillCase cases[] = {
        {"paused", [](scene::Scene& level) { level.run.pressPause(); }, GLFW_KEY_P},
        {"over", [](scene::Scene& level) { level.run.fall(); }, GLFW_KEY_ENTER},
    };
    for (const StillCase& still : cases) {
        level->startNewRun();
        stepFor(0.5f, 1.0f / 60.0f);
        still.stop(*level);
        keys.tap(GLFW_KEY_UP);
        stepFor(0.2f, 1.0f / 60.0f);
        keyCallback(window, still.goKey, 0, GLFW_PRESS, 0);
        const vec3 before = level->player->getPosition();
        stepFor(0.2f, 1.0f / 60.0f);
        EXPECT_LT(glm::length(level->player->getPosition() - before), 0.01f) << still.name;
        EXPECT_FALSE(level->run.clock().started()) << still.name;
    }
}

// Lost in the lake, the hero goes under instead of standing on the water.
TEST_F(SceneTest, AHeroLostInTheLakeSinksUnderTheSurface) {
    keys.press(GLFW_KEY_LEFT);
    stepFor(1.0f, 1.0f / 60.0f);
    keys.release(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_UP);
    for (int i = 0; i < 400 && !level->gameOver; ++i) {
        step(1.0f / 60.0f);
    }
    keys.releaseAll();
    ASSERT_TRUE(level->gameOver);
    // The drop into the lake is seen before the card covers it.
    EXPECT_TRUE(level->run.showingLoss());
    stepFor(3.0f, 1.0f / 60.0f);
    EXPECT_FALSE(level->run.showingLoss());
    const float lake = level->water->getPosition().y;
    EXPECT_LT(level->player->getPosition().y + 1.3f, lake) << "the head is still above the water";
    EXPECT_TRUE(level->gameOver);
}

// Without a checkpoint table no win can be a record, and the result says so.
TEST_F(SceneTest, ALevelWithoutCheckpointsKeepsNoRecord) {
    level->run.setCheckpoints(trial::Checkpoints());
    keys.tap(GLFW_KEY_UP);
    step(1.0f / 60.0f);
    const physics::Vec3 c =
        static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get())->dynamicActor->getGlobalPose().p;
    level->player->controller->setPosition(physics::ExtendedVec3(c.x, c.y + 2.0f, c.z));
    step(1.0f / 60.0f);
    ASSERT_TRUE(level->gameWon);
    EXPECT_FALSE(level->run.newBest());
    EXPECT_FALSE(level->run.bestTime().hasBest());
    EXPECT_EQ(level->run.note(), "Not a record: the track has no checkpoints");
}

// The record rule on the real level, with the player's records in a temporary data folder
// as start-up would point the run at them: what a run that may not be a record leaves there.
class RecordRuleTest : public test::SceneTest {
protected:
    void TearDown() override {
        if (!dataHome.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dataHome, ignored);
        }
        test::SceneTest::TearDown();
    }

    vec3 heroAt() const { return level->player->getPosition(); }
    vec3 crateAt() const { return level->objects[scene::kFinishIndex]->getPosition(); }
    const levelgen::LevelLayout& layout() const { return levelgen::levelLayout(); }

    // An empty record for this test; the best-time file's path.
    std::string useTemporaryRecord() {
        char pattern[] = "/tmp/quarn_rule_XXXXXX";
        dataHome = mkdtemp(pattern);
        const std::string file = dataHome + "/quarn/best_time";
        testing::internal::CaptureStderr();  // "no record yet"
        level->run.useRecords(trial::BestTime(file), trial::SegmentBests(level->run.checkpoints().table().size() + 1));
        testing::internal::GetCapturedStderr();
        return file;
    }

    // The autopilot plays on until a result; each step `beforeStep` may put the hero elsewhere.
    void autopilotFinishes(const std::function<void()>& beforeStep = nullptr) {
        test::Autopilot pilot(layout(), keys);
        test::FramePacer pacer(1.0 / 60.0);
        pacer.play(*level, 90.0, [&] {
            if (level->gameWon || level->gameOver) {
                return true;
            }
            if (beforeStep) {
                beforeStep();
            }
            pilot.steer(heroAt(), level->player->getOrientation(), crateAt(), static_cast<float>(1.0 / 60.0));
            return false;
        });
        keys.releaseAll();
    }

    // A win (the hero put in the finish box) of a run that passed every gate.
    void winThroughEveryGate() {
        trial::Checkpoints gates = level->run.checkpoints();
        for (const trial::CheckpointGate& gate : gates.table()) {
            gates.step(gate.centre - gate.forward, gate.centre + gate.forward);
        }
        level->run.setCheckpoints(gates);
        const vec3 c = crateAt();
        level->player->controller->setPosition(physics::ExtendedVec3(c.x, c.y + 2.0f, c.z));
        step(1.0f / 60.0f);
    }

    std::string dataHome;
};

// A run that skips exactly one gate (the hero put past it, as if he had gone round it) and
// then plays on through the rest to the crate wins, but sets no record and writes none: the
// first gate, a middle one and the last.
class MissedGateTest : public RecordRuleTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissedGateTest, AWinThatMissedOneGateSetsNoRecord) {
    const std::string file = useTemporaryRecord();
    const std::vector<trial::CheckpointGate>& gates = level->run.checkpoints().table();
    ASSERT_GE(gates.size(), 3u);
    const size_t missed = GetParam() < 0 ? 0 : (GetParam() > 0 ? gates.size() - 1 : gates.size() / 2);
    const trial::CheckpointGate& gate = gates[missed];
    // Past the gate's plane, on the centreline, where no rock stands near.
    const std::vector<levelgen::Waypoint>& track = layout().track;
    size_t beyond = 0;
    for (size_t i = 0; i + 1 < track.size() && beyond == 0; ++i) {
        const vec3 at(track[i].x, gate.centre.y, track[i].z);
        bool clear = glm::dot(at - gate.centre, gate.forward) > 3.0f && glm::length(at - gate.centre) < 12.0f;
        for (const glm::vec3& rock : layout().rocks) {
            clear = clear && glm::length(vec2(rock.x - at.x, rock.z - at.z)) > 3.5f;
        }
        beyond = clear ? i : 0;
    }
    ASSERT_NE(beyond, 0u) << "no clear spot past gate " << missed;
    bool skipped = false;
    autopilotFinishes([&] {
        // A few metres before the gate's plane he is taken past it.
        const float before = glm::dot(heroAt() - gate.centre, gate.forward);
        if (!skipped && before > -4.0f && before < 0.0f && glm::length(heroAt() - gate.centre) < 8.0f) {
            skipped = true;
            ASSERT_EQ(level->run.checkpoints().passed(), missed);
            const levelgen::Waypoint& at = track[beyond];
            const levelgen::Waypoint& next = track[std::min(beyond + 1, track.size() - 1)];
            test::placeHero(*level, layout(), at.x, at.z, glm::normalize(vec3(next.x - at.x, 0.0f, next.z - at.z)));
        }
    });
    ASSERT_TRUE(skipped) << "never came to gate " << missed;
    ASSERT_TRUE(level->gameWon) << level->run.note();
    EXPECT_FALSE(level->gameOver);
    EXPECT_EQ(level->run.checkpoints().passed(), missed) << "the gates count in order: none after the missed one";
    EXPECT_TRUE(level->run.record().isRecord()) << "still in the corridor all the way";
    EXPECT_FALSE(level->run.newBest());
    EXPECT_FALSE(level->run.recordWin());
    EXPECT_FALSE(level->run.bestTime().hasBest());
    EXPECT_EQ(level->run.note(), "Not a record: the track was left");
    EXPECT_FALSE(std::filesystem::exists(file)) << "a best was written";
}

// Played at 60 frames a second, like the other runs of the autopilot the normal build keeps.
std::string missedGateName(const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param < 0 ? "first" : (info.param > 0 ? "last" : "middle")) + "_60fps";
}

INSTANTIATE_TEST_SUITE_P(Gates, MissedGateTest, ::testing::Values(-1, 0, 1), missedGateName);

// Every way a record run ends makes it practice, with its reason, from that step on: the
// timer says so, and a win after it through every gate sets no record and writes none. Each
// on its own fresh run: a rock, a fall, the crate lost, leaving the corridor.
TEST_F(RecordRuleTest, EveryWayARecordRunEndsMakesItPracticeWithItsReason) {
    const char* lost = "Not a record: the run was lost";
    struct EndCase {
        const char* name;
        const char* reason;
        const char* note;  // the card's line at the loss; empty: no loss
        bool winAfter;     // the track can still be won after R
    };
    const EndCase cases[] = {
        {"a rock", lost, "You touched a rock", true},
        {"a fall", lost, "You fell into the lake", true},
        {"the crate lost", lost, "The crate fell into the lake", false},
        {"leaving the corridor", "Off the track: not a record", "", true},
    };
    const std::string file = useTemporaryRecord();
    test::FramePacer pacer(1.0 / 60.0);
    for (const EndCase& c : cases) {
        level->startNewRun();
        ASSERT_TRUE(level->run.isRecord()) << c.name;
        const std::string name = c.name;
        if (name == "a rock") {
            const vec3 spot = test::spotFacingARock(layout());
            test::placeHero(*level, layout(), spot.x, spot.z, vec3(0.0f, 0.0f, -1.0f));
            keys.press(GLFW_KEY_UP);
            pacer.play(*level, 2.0, [&] { return level->gameOver; });
        } else if (name == "a fall") {
            keys.press(GLFW_KEY_LEFT);
            pacer.play(*level, 1.0);
            keys.release(GLFW_KEY_LEFT);
            keys.press(GLFW_KEY_UP);
            pacer.play(*level, 4.0, [&] { return level->gameOver; });
        } else if (name == "the crate lost") {
            // Dropped into the lake beside the ridge.
            auto* crateObject = static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get());
            physics::RigidDynamic* crate = crateObject->dynamicActor;
            const vec3 c0 = crateAt();
            crate->setGlobalPose(physics::Transform(vec3(c0.x + 20.0f, -3.0f, c0.z)), true);
            pacer.play(*level, 0.5, [&] { return level->gameOver; });
        } else {
            // Lifted well out over the lake, alive in the air for the step that leaves.
            const vec3 p = heroAt();
            const vec3 out = p + vec3(-12.0f, 2.0f, 0.0f);
            level->player->controller->setPosition(physics::ExtendedVec3(out.x, out.y, out.z));
            step(1.0f / 60.0f);
            EXPECT_FALSE(level->gameOver) << c.name;
            test::placeHero(*level, layout(), p.x, p.z, vec3(0.0f, 0.0f, -1.0f));
        }
        keys.releaseAll();
        EXPECT_EQ(level->gameOver, c.note[0] != '\0') << c.name;
        EXPECT_EQ(level->run.note(), c.note) << c.name;
        EXPECT_FALSE(level->run.isRecord()) << c.name;
        trial::RunSnapshot shown = level->run.snapshot();
        EXPECT_TRUE(shown.practice) << c.name;
        EXPECT_EQ(shown.practiceNote, c.reason) << c.name;

        // R: on as practice (backing off a rock, held with R).
        keys.press(GLFW_KEY_R);
        keys.press(GLFW_KEY_DOWN);
        pacer.play(*level, 0.3);
        keys.releaseAll();
        pacer.play(*level, 0.5);
        EXPECT_EQ(level->gameOver, !c.winAfter) << c.name << ": " << level->run.note();
        EXPECT_EQ(level->run.snapshot().practiceNote, c.reason) << c.name;
        if (c.winAfter) {
            winThroughEveryGate();
            ASSERT_TRUE(level->gameWon) << c.name;
            EXPECT_FALSE(level->run.newBest()) << c.name;
            EXPECT_EQ(level->run.note(), c.reason) << c.name;
        }
        EXPECT_FALSE(level->run.bestTime().hasBest()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name << ": a best was written";
    }
}

// A track whose corridor table is damaged (read as none) holds no run to the track: the
// timer says from the start that no record is kept, and a win through every gate says so
// on the card, with no "New best!", and writes no best.
TEST_F(RecordRuleTest, ATrackWithoutACorridorSetsNoRecordAndTheCardSaysSo) {
    const std::string file = useTemporaryRecord();
    testing::internal::CaptureStderr();
    level->run.setCorridor(trial::Corridor::load(dataHome + "/no_such_track.dae"));
    testing::internal::GetCapturedStderr();
    level->startNewRun();
    EXPECT_EQ(level->run.snapshot().practiceNote, "Not a record: the track has no corridor");
    keys.tap(GLFW_KEY_UP);
    step(1.0f / 60.0f);
    winThroughEveryGate();
    ASSERT_TRUE(level->gameWon);
    EXPECT_FALSE(level->run.newBest());
    EXPECT_FALSE(std::filesystem::exists(file));
    std::vector<std::string> lines;
    setHudTextSink([&](Shader*, const std::string& text, float, float, float, glm::vec3) { lines.push_back(text); });
    renderHud();
    setHudTextSink(nullptr);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Not a record: the track has no corridor"), lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("New best!"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace quarn
