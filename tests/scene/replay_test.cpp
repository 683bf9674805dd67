// Runs that must repeat exactly: the same actions per step give the same world, bit for bit,
// from a fresh start and after any number of new runs; the autopilot's winning run, kept in
// its ghost file, replays from the file to the same finish at any frame rate, with the
// ghost drawn exactly on the replaying hero.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/replay_keys.h"
#include "app/shell.h"
#include "physics/actor.h"
#include "scene/hero_pose.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"
#include "trial/ghost_file.h"
#include "trial/replay_input.h"

namespace quarn {
namespace {

// The falling box and the crate after one step, as raw floats.
struct BodyPoses {
    physics::Transform box;
    physics::Transform crate;
};

bool sameBits(const std::vector<BodyPoses>& a, const std::vector<BodyPoses>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(BodyPoses)) == 0;
}

// Where a run ended: the step it won, and everything that moves there, as raw floats.
struct RunEnd {
    uint32_t finishStep = 0;
    mat4 hero{1.0f};
    BodyPoses bodies;
    bool operator==(const RunEnd& other) const { return std::memcmp(this, &other, sizeof(RunEnd)) == 0; }
};

class ReplayTest : public test::SceneTest {
protected:
    void TearDown() override {
        if (!dataHome.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dataHome, ignored);
        }
        test::SceneTest::TearDown();
    }

    // A best time and a ghost in a temporary data folder, as start-up would point them.
    std::string useTemporaryRecords() {
        char pattern[] = "/tmp/quarn_replay_XXXXXX";
        dataHome = mkdtemp(pattern);
        testing::internal::CaptureStderr();  // "no record yet"
        const std::string ghostFile = trial::ghostPath(dataHome + "/quarn/best_time", 1);
        level->run.useRecords(trial::BestTime(dataHome + "/quarn/best_time",
                                              trial::trackIdentity(scene::kLevelFile)->whole, ghostFile, true),
                              level->run.segmentBests());
        testing::internal::GetCapturedStderr();
        level->ghost.load(ghostFile, scene::kLevelFile);
        return ghostFile;
    }

    // The end of the run as it stands after the step that won it.
    RunEnd endHere() const {
        return {level->ghost.recording.stepsRun(), level->player->modelMatrix,
                {level->cube->actor->getGlobalPose(), crateActor()->getGlobalPose()}};
    }

    // Frames of frameTime until the run is won (or lost, or far past the recorded finish);
    // returns where it was won. After each frame the ghost must be drawn where the hero is:
    // the replayed hero runs the recorded poses.
    RunEnd playUntilWon(double frameTime, uint32_t recordedFinish, bool ghostOnHero) {
        RunEnd end;
        const auto atStep = [&] {
            if (level->gameWon && end.finishStep == 0) {
                end = endHere();
            }
        };
        while (end.finishStep == 0 && !level->gameOver && level->ghost.recording.stepsRun() < recordedFinish + 60) {
            glUseProgram(mainShader->program);
            level->advance(frameTime, atStep);
            // After the win the hero comes to stand on the crate while the ghost stays where
            // its run finished: the two part only then.
            if (ghostOnHero && !level->gameWon) {
                expectGhostOnHero();
            }
        }
        return end;
    }

    void expectGhostOnHero() {
        const scene::Plome& hero = *level->player;
        const scene::HeroMatrices& ghost = level->ghost.drawn;
        const scene::Geometry* limbs[4] = {&hero.leftHand, &hero.rightHand, &hero.leftLeg, &hero.rightLeg};
        bool same = ghost.body == hero.drawMatrix;
        for (int i = 0; i < 4; ++i) {
            same = same && ghost.limbs[i] == limbs[i]->drawMatrix;
        }
        EXPECT_TRUE(same) << "ghost off the hero at step " << level->ghost.recording.stepsRun();
    }

    std::string dataHome;

    physics::RigidDynamic* crateActor() const {
        return static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get())->dynamicActor;
    }

    // Four seconds from the start: walk, turn while walking, a jump, then stand while the
    // box and the crate settle. Each frame runs exactly one step.
    std::vector<BodyPoses> playScript() {
        std::vector<BodyPoses> poses;
        for (int i = 0; i < 240; ++i) {
            keys.releaseAll();
            if (i < 100) {
                keys.press(GLFW_KEY_UP);
            }
            if (i >= 60 && i < 90) {
                keys.press(GLFW_KEY_LEFT);
            }
            if (i >= 90 && i < 100) {
                keys.press(GLFW_KEY_SPACE);
            }
            glUseProgram(mainShader->program);
            EXPECT_EQ(level->advance(scene::kStepTime), 1);
            poses.push_back({level->cube->actor->getGlobalPose(), crateActor()->getGlobalPose()});
        }
        keys.releaseAll();
        return poses;
    }
};

TEST_F(ReplayTest, NewRunsRepeatTheFreshStartBitForBit) {
    const std::vector<BodyPoses> fresh = playScript();
    // The box has landed and the crate has settled: both had contacts to carry over.
    ASSERT_LT(fresh.back().box.p.y, fresh.front().box.p.y - 5.0f);
    for (int run = 1; run <= 3; ++run) {
        level->startNewRun();
        const std::vector<BodyPoses> again = playScript();
        EXPECT_TRUE(sameBits(fresh, again))
            << "new run " << run << ": crate ends at (" << again.back().crate.p.x << ", " << again.back().crate.p.y
            << ", " << again.back().crate.p.z << "), fresh at (" << fresh.back().crate.p.x << ", "
            << fresh.back().crate.p.y << ", " << fresh.back().crate.p.z << ")";
    }
}

TEST_F(ReplayTest, AWonRunReplaysFromItsFileToTheSameFinishAtAnyFrameRate) {
    const std::string ghostFile = useTemporaryRecords();
    ASSERT_FALSE(level->ghost.present());

    // Half a second standing at the start, which the clock does not count; then the
    // autopilot wins at 60 frames a second; the win is a new best and is kept.
    for (int i = 0; i < 30; ++i) {
        glUseProgram(mainShader->program);
        level->advance(scene::kStepTime);
    }
    test::Autopilot pilot(levelgen::levelLayout(), keys);
    RunEnd won;
    const auto atStep = [&] {
        if (level->gameWon && won.finishStep == 0) {
            won = endHere();
        }
    };
    while (won.finishStep == 0 && !level->gameOver && level->ghost.recording.stepsRun() < 90 * 60) {
        pilot.steer(level->player->getPosition(), level->player->getOrientation(),
                    level->objects[scene::kFinishIndex]->getPosition(), static_cast<float>(scene::kStepTime));
        glUseProgram(mainShader->program);
        level->advance(scene::kStepTime, atStep);
    }
    keys.releaseAll();
    ASSERT_GT(won.finishStep, 0u) << "the autopilot did not win";
    ASSERT_TRUE(level->run.newBest());
    // The time kept is the clock's, counted apart from the recording: the best time, the
    // file's clock start and finish and every replay's clock all agree with it.
    const uint32_t clock = level->run.clock().steps();
    EXPECT_EQ(level->run.bestTime().bestSteps(), clock);

    std::string why;
    const std::optional<trial::GhostRun> file =
        trial::readGhostFile(ghostFile, *trial::trackIdentity(scene::kLevelFile), &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->record.finishStep, won.finishStep);
    EXPECT_EQ(file->record.keptSteps(), clock);
    EXPECT_EQ(file->record.actions, level->ghost.recording.run().actions);
    // The end-to-end replay plays this very file in the real game.
    if (const char* keep = std::getenv("QUARN_KEEP_GHOST")) {
        std::filesystem::copy_file(ghostFile, keep, std::filesystem::copy_options::overwrite_existing);
    }

    // A fresh level replays the file's actions through the input seam, at 60, 10 and 3
    // frames a second, then once more after a new run; the ghost of the same file runs on
    // the hero all the way.
    const double frameTimes[] = {1.0 / 60.0, 1.0 / 10.0, 1.0 / 3.0};
    for (double frameTime : frameTimes) {
        setInputSource(nullptr);
        app::scene.reset();
        app::scene = std::make_unique<scene::Scene>(window, mainShader.get(), engine.physics, engine.foundation,
                                                    engine.cooking);
        level = app::scene.get();
        level->ghost.load(ghostFile, scene::kLevelFile);
        ASSERT_TRUE(level->ghost.present());
        const trial::ReplayInput replay(file->record.actions, level->ghost.recording);
        ReplayKeys replayKeys(replay, keys);
        setInputSource(&replayKeys);
        EXPECT_TRUE(playUntilWon(frameTime, won.finishStep, true) == won) << "at " << 1.0 / frameTime << " fps";
        EXPECT_EQ(level->run.clock().steps(), clock) << "at " << 1.0 / frameTime << " fps";
        level->startNewRun();
        EXPECT_TRUE(playUntilWon(frameTime, won.finishStep, false) == won) << "after a new run at " << 1.0 / frameTime << " fps";
        setInputSource(&keys);
    }
}

// The ghost stands at the start before the first step, follows the steps, stands still
// while the game is paused, stops at its finish and goes back to the start with a new run;
// G hides and shows it.
TEST_F(ReplayTest, TheGhostFollowsTheStepsPausesStopsAtItsFinishAndRestarts) {
    trial::RunRecord run;
    // A short best run: the start, then four steps walking along -z.
    for (int i = 0; i <= 4; ++i) {
        trial::HeroPose pose = scene::heroPoseOf(*level->player);
        pose.body[9 + 2] -= static_cast<float>(i);  // the position's z
        run.poses.push_back(pose);
    }
    run.actions.assign(4, actionBit(Action::WalkForward));
    run.finishStep = 4;
    level->ghost.best = run;
    level->startNewRun();
    const auto ghostZ = [this] { return level->ghost.drawn.body[3][2]; };
    const float startZ = run.poses[0].body[11];
    EXPECT_EQ(ghostZ(), startZ);
    glUseProgram(mainShader->program);
    // It sets off with the run's clock, at the player's first move: standing, it waits.
    for (int i = 0; i < 30; ++i) {
        level->advance(scene::kStepTime);
    }
    EXPECT_EQ(level->ghost.shownStep(), 0u);
    EXPECT_EQ(ghostZ(), startZ);
    level->startNewRun();
    keys.press(GLFW_KEY_UP);
    // Drawn like the hero: a fraction of a step on from the pose before the last step.
    level->advance(scene::kStepTime);
    EXPECT_EQ(ghostZ(), startZ);
    level->advance(scene::kStepTime * 1.5);
    EXPECT_NEAR(ghostZ(), startZ - 1.5f, 1e-4f);
    level->run.pressPause();
    for (int i = 0; i < 10; ++i) {
        level->advance(scene::kStepTime * 0.7);
        EXPECT_EQ(ghostZ(), startZ - 2.0f);
    }
    level->run.pressPause();
    for (int i = 0; i < 10; ++i) {
        level->advance(scene::kStepTime);
    }
    EXPECT_EQ(level->ghost.shownStep(), 4u);
    EXPECT_EQ(ghostZ(), startZ - 4.0f);
    level->startNewRun();
    EXPECT_EQ(level->ghost.shownStep(), 0u);
    EXPECT_EQ(ghostZ(), startZ);

    // G hides it and shows it again, saying so for three seconds like the function keys.
    // It keeps the choice for the next start: in a config folder of the test's own.
    char pattern[] = "/tmp/quarn_ghost_config_XXXXXX";
    const std::string config = mkdtemp(pattern);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    for (const char* message : {"Ghost: off", "Ghost: on"}) {
        keyCallback(window, GLFW_KEY_G, 0, GLFW_PRESS, 0);
        keyCallback(window, GLFW_KEY_G, 0, GLFW_RELEASE, 0);
        EXPECT_EQ(statusMessage, message);
        EXPECT_EQ(statusMessageTime, 3.0f);
        EXPECT_EQ(level->ghost.shown, std::string(message) == "Ghost: on");
        std::ifstream file(config + "/quarn/settings");
        std::string line;
        std::getline(file, line);
        EXPECT_EQ(line, std::string("ghost = ") + (level->ghost.shown ? "on" : "off"));
    }
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace quarn
