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
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ghost_race.h"
#include "app/keys.h"
#include "app/replay.h"
#include "app/replay_keys.h"
#include "app/shell.h"
#include "physics/actor.h"
#include "scene/hero_pose.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"
#include "trial/ghost_file.h"
#include "trial/record_file.h"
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

    // The autopilot steering at 60 frames a second until the run is won (or lost, or `limit`
    // recorded steps have run); returns where it was won, finishStep 0 if it was not.
    RunEnd autopilotToTheWin(uint32_t limit) {
        test::Autopilot pilot(levelgen::levelLayout(), keys);
        RunEnd won;
        const auto atStep = [&] {
            if (level->gameWon && won.finishStep == 0) {
                won = endHere();
            }
        };
        while (won.finishStep == 0 && !level->gameOver && level->ghost.recording.stepsRun() < limit) {
            pilot.steer(level->player->getPosition(), level->player->getOrientation(),
                        level->objects[scene::kFinishIndex]->getPosition(), static_cast<float>(scene::kStepTime));
            glUseProgram(mainShader->program);
            level->advance(scene::kStepTime, atStep);
        }
        keys.releaseAll();
        return won;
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

    // A level built afresh in the test's place, as a watched run or a --replay gets one.
    void freshLevel() {
        setInputSource(nullptr);
        app::scene.reset();
        app::scene = std::make_unique<scene::Scene>(window, mainShader.get(), engine.physics, engine.foundation,
                                                    engine.cooking);
        level = app::scene.get();
        setInputSource(&keys);
    }

    void press(int key) {
        keyCallback(window, key, 0, GLFW_PRESS, 0);
        keyCallback(window, key, 0, GLFW_RELEASE, 0);
    }

    // One frame of the game's loop over a replay: the viewer's share of the frame's time is
    // stepped, then the replay looks whether its run has ended.
    void replayFrame(double frameTime) {
        glUseProgram(mainShader->program);
        level->advance(replayFrameTime(frameTime), nullptr, -1.0);
        checkReplay(window, *level);
    }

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
    const RunEnd won = autopilotToTheWin(90 * 60);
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
    // The end-to-end replay plays this very file in the real game, and wants nothing more of
    // this test: the replays below are this test's own, run without the variable.
    if (const char* keep = std::getenv("QUARN_KEEP_GHOST")) {
        std::filesystem::copy_file(ghostFile, keep, std::filesystem::copy_options::overwrite_existing);
        return;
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

    // Raced with --ghost: proved by re-running it on a fresh level, nothing drawn, then raced
    // from the start; no record is touched by the proof.
    const std::string bestBefore = trial::readRecord(dataHome + "/quarn/best_time", 4096).value_or("");
    freshLevel();
    ASSERT_EQ(loadRacedGhost(ghostFile), 1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(verifyRacedGhost(*level));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ghost: " + trial::tenthsText(clock) + " s, verified\n");
    raceVerifiedGhost(*level);
    ASSERT_TRUE(level->ghost.present());
    EXPECT_EQ(level->ghost.best->actions, file->record.actions);
    EXPECT_EQ(level->ghost.recording.stepsRun(), 0u);
    EXPECT_FALSE(level->gameWon);
    EXPECT_EQ(trial::readRecord(dataHome + "/quarn/best_time", 4096).value_or(""), bestBefore);

    // One key flipped, the file signed again as its writer would: a valid file that does not
    // win, refused in one line.
    trial::RunRecord tampered = file->record;
    const size_t flip = tampered.clockStartStep + (tampered.finishStep - tampered.clockStartStep) / 2;
    tampered.actions[flip] ^= actionBit(Action::WalkForward);
    const std::string tamperedFile = dataHome + "/tampered";
    ASSERT_TRUE(trial::replaceRecord(tamperedFile, [&](const std::optional<std::string>&) {
        return std::optional<std::string>(trial::encodeGhost(tampered, trial::trackIdentity(scene::kLevelFile)->whole));
    }));
    freshLevel();
    ASSERT_EQ(loadRacedGhost(tamperedFile), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(verifyRacedGhost(*level));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ghost: " + tamperedFile + ": does not win on this version of the track\n");
}

// A wait at the start beyond the world's rest is counted, not recorded, so that no wait can
// fill the recording (a unit test waits eleven minutes): here twenty seconds, of which the
// record keeps the first ten. The replay of the file, which waits only those, ends in the
// same pose, the box and the crate included, and its clock keeps the same time.
TEST_F(ReplayTest, AWaitBeyondTheWorldsRestIsNotRecordedAndTheRunStillReplays) {
    const std::string ghostFile = useTemporaryRecords();
    constexpr uint32_t kWait = 2 * trial::kKeptWaitSteps;
    for (uint32_t i = 0; i < kWait; ++i) {
        glUseProgram(mainShader->program);
        level->advance(scene::kStepTime);
    }
    ASSERT_FALSE(level->run.clock().started());
    EXPECT_LT(level->ghost.recording.run().stepCount(), kWait) << "the hero never came to rest";
    EXPECT_GE(level->ghost.recording.run().stepCount(), trial::kKeptWaitSteps);
    const RunEnd won = autopilotToTheWin(kWait + 90 * 60);
    ASSERT_GT(won.finishStep, 0u) << "the autopilot did not win";
    ASSERT_TRUE(level->run.newBest());
    const uint32_t clock = level->run.clock().steps();
    std::string why;
    const std::optional<trial::GhostRun> file =
        trial::readGhostFile(ghostFile, *trial::trackIdentity(scene::kLevelFile), &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->record.keptSteps(), clock);

    setInputSource(nullptr);
    app::scene.reset();
    app::scene = std::make_unique<scene::Scene>(window, mainShader.get(), engine.physics, engine.foundation,
                                                engine.cooking);
    level = app::scene.get();
    level->ghost.load(ghostFile, scene::kLevelFile);
    const trial::ReplayInput replay(file->record.actions, level->ghost.recording);
    ReplayKeys replayKeys(replay, keys);
    setInputSource(&replayKeys);
    RunEnd replayed = playUntilWon(scene::kStepTime, file->record.finishStep, true);
    setInputSource(&keys);
    EXPECT_EQ(replayed.finishStep, file->record.finishStep);
    // Where it ended, whatever step it ended in.
    replayed.finishStep = won.finishStep;
    EXPECT_TRUE(replayed == won) << "the replay did not end where the run did";
    EXPECT_EQ(level->run.clock().steps(), clock);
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

// A lost run is kept as the last run, at its loss; a fresh level replays the file through the
// viewer to the same loss in the same step at 1, 4 and 1/4 times, each step the same; paused,
// O moves exactly one step on, to the pose that step had.
TEST_F(ReplayTest, ALostRunIsKeptAndReplaysToTheSameLossAtEverySpeed) {
    useTemporaryRecords();
    const std::string lastFile = trial::lastRunPath(dataHome + "/quarn/best_time", 1);
    level->lastRun = trial::LastRun(lastFile, trial::trackIdentity(scene::kLevelFile)->whole);
    // Off the ridge: a quarter turn, then straight on until the lake.
    uint32_t lostAt = 0;
    for (int i = 0; i < 1200 && lostAt == 0; ++i) {
        keys.releaseAll();
        keys.press(i < 40 ? GLFW_KEY_LEFT : GLFW_KEY_UP);
        glUseProgram(mainShader->program);
        level->advance(scene::kStepTime, [&] {
            if (level->gameOver && lostAt == 0) {
                lostAt = level->ghost.recording.stepsRun();
            }
        });
    }
    keys.releaseAll();
    ASSERT_GT(lostAt, 0u) << "the scripted run was not lost";
    ASSERT_TRUE(level->lastRun.run());
    EXPECT_EQ(level->lastRun.run()->lossStep, lostAt);
    // Steps after the loss are not part of it, and nothing more is written.
    for (int i = 0; i < 30; ++i) {
        level->advance(scene::kStepTime);
    }
    EXPECT_EQ(level->lastRun.run()->stepCount(), lostAt);
    std::string why;
    const std::optional<trial::GhostRun> file =
        trial::readGhostFile(lastFile, *trial::trackIdentity(scene::kLevelFile), &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->record.lossStep, lostAt);
    EXPECT_EQ(file->record.actions, level->lastRun.run()->actions);

    struct Speed {
        const char* name;
        int key;      // pressed twice at the start: 4x or 1/4x
        int minFrames;
        int maxFrames;
    };
    const int steps = static_cast<int>(lostAt);
    const Speed speeds[] = {
        {"1x", 0, steps, steps + 2},
        {"4x", GLFW_KEY_RIGHT, steps / 4, steps / 4 + 2},
        {"1/4x", GLFW_KEY_LEFT, steps * 4, steps * 4 + 2},
    };
    std::map<uint32_t, mat4> heroAt;  // the 1x replay's hero after each step
    for (const Speed& speed : speeds) {
        freshLevel();
        ASSERT_EQ(loadReplay(lastFile), 1);
        startReplay(*level);
        if (speed.key != 0) {
            press(speed.key);
            press(speed.key);
        }
        EXPECT_EQ(replayViewerSnapshot()->speed, speed.name);
        testing::internal::CaptureStdout();
        int frames = 0;
        while (replayViewerSnapshot()->state != trial::ViewerState::Ended && frames < steps * 5) {
            replayFrame(1.0 / 60.0);
            ++frames;
            if (speed.key == 0) {
                heroAt[level->ghost.recording.stepsRun()] = level->player->modelMatrix;
            }
        }
        const std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line, "Replay: " + lastFile + ": recorded a loss at step " + std::to_string(lostAt) + " (game " +
                            file->gameVersion + "); replayed: lost in the same step\n")
            << speed.name;
        EXPECT_EQ(level->ghost.recording.run().lossStep, lostAt) << speed.name;
        EXPECT_EQ(replayExitStatus(), 0) << speed.name;
        EXPECT_GE(frames, speed.minFrames) << speed.name;
        EXPECT_LE(frames, speed.maxFrames) << speed.name;
        EXPECT_TRUE(level->gameOver) << speed.name;
        stopReplay();
    }

    // Paused half way, no step is played; O plays exactly one, to where that step stood.
    freshLevel();
    ASSERT_EQ(loadReplay(lastFile), 1);
    startReplay(*level);
    for (int i = 0; i < steps / 2; ++i) {
        replayFrame(1.0 / 60.0);
    }
    press(GLFW_KEY_P);
    const uint32_t pausedAt = level->ghost.recording.stepsRun();
    const mat4 pausedPose = level->player->modelMatrix;
    for (int i = 0; i < 10; ++i) {
        replayFrame(1.0 / 60.0);
    }
    EXPECT_EQ(level->ghost.recording.stepsRun(), pausedAt);
    EXPECT_TRUE(level->player->modelMatrix == pausedPose);
    for (uint32_t step = pausedAt + 1; step <= pausedAt + 3; ++step) {
        press(GLFW_KEY_O);
        replayFrame(1.0 / 60.0);
        replayFrame(1.0 / 60.0);
        EXPECT_EQ(level->ghost.recording.stepsRun(), step);
        EXPECT_TRUE(level->player->modelMatrix == heroAt[step]) << "step " << step;
    }
    EXPECT_EQ(replayViewerSnapshot()->state, trial::ViewerState::Paused);
    stopReplay();
}

}  // namespace
}  // namespace quarn
