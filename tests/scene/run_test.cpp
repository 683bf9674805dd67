// A run from start to result on the generated level: the timer that stops on a result,
// a new run from the start (ENTER, the gamepad's Start, or directly) after a win, after a
// fall into the lake and in the middle of a run, pause, the gamepad walking the hero, and
// the best time a win leaves in the player's record. Scripted keys, fixed frame time.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gamepad.h"
#include "app/hud.h"
#include "app/keys.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/track_menu.h"
#include "physics/actor.h"
#include "scene/plome.h"
#include "tests/support/scene_fixture.h"
#include "trial/ghost_file.h"
#include "trial/segment_bests.h"
#include "trial/tracks.h"

namespace quarn {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kFallHeight = -1.1f;  // metres: below this the run is lost

// Everything that moves, as the level starts it.
struct StartState {
    mat4 hero{1.0f};
    physics::ExtendedVec3 capsule{0.0};
    physics::Transform box;
    physics::Transform crate;
    mat4 spin{1.0f};
};

class RunTest : public test::SceneTest {
protected:
    void SetUp() override {
        test::SceneTest::SetUp();
        start.hero = level->player->modelMatrix;
        start.capsule = level->player->controller->getPosition();
        start.box = level->cube->actor->getGlobalPose();
        start.crate = crateActor()->getGlobalPose();
        start.spin = level->spinningRock->modelMatrix;
        resetGamepadWatch();
    }
    void TearDown() override {
        resetGamepadWatch();
        if (!dataHome.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dataHome, ignored);
        }
        test::SceneTest::TearDown();
    }

    physics::RigidDynamic* crateActor() const {
        return static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get())->dynamicActor;
    }
    vec3 heroAt() const { return level->player->getPosition(); }
    void pressKey(int key) { keyCallback(window, key, 0, GLFW_PRESS, 0); }

    // Puts the hero's capsule inside the finish box over the crate; the next step wins.
    void winNow() {
        const vec3 c = crateActor()->getGlobalPose().p;
        level->player->controller->setPosition(physics::ExtendedVec3(c.x, c.y + 2.0f, c.z));
        step(kDt);
        ASSERT_TRUE(level->gameWon);
    }

    // Tells the rule that the hero went through every checkpoint gate, as a run along the
    // whole track does.
    void passEveryGate() {
        trial::Checkpoints gates = level->run.checkpoints();
        for (const trial::CheckpointGate& gate : gates.table()) {
            gates.step(gate.centre - gate.forward, gate.centre + gate.forward);
        }
        level->run.setCheckpoints(gates);
        ASSERT_TRUE(level->run.checkpoints().allPassed());
    }

    // Turns off the track and walks until the lake below takes the hero.
    void fallIntoTheLake() {
        keys.press(GLFW_KEY_LEFT);
        stepFor(1.0f, kDt);
        keys.release(GLFW_KEY_LEFT);
        keys.press(GLFW_KEY_UP);
        for (int i = 0; i < 400 && !level->gameOver; ++i) {
            step(kDt);
        }
        keys.releaseAll();
        ASSERT_TRUE(level->gameOver);
        ASSERT_LT(heroAt().y, kFallHeight);
    }

    // A temporary record file for this test, as start-up would point the scene at it.
    std::string useTemporaryRecord() {
        char pattern[] = "/tmp/quarn_run_XXXXXX";
        dataHome = mkdtemp(pattern);
        const std::string file = dataHome + "/quarn/best_time";
        testing::internal::CaptureStderr();  // "no record yet"
        level->run.useRecords(trial::BestTime(file), level->run.segmentBests());
        testing::internal::GetCapturedStderr();
        return file;
    }

    void expectAtStart(const std::string& when) {
        const scene::Plome* hero = level->player;
        EXPECT_EQ(hero->modelMatrix, start.hero) << when;
        EXPECT_EQ(hero->controller->getPosition(), start.capsule) << when;
        EXPECT_EQ(hero->direction, vec3(0.0f, 0.0f, -1.0f)) << when;
        EXPECT_EQ(hero->motion.jumpTime, 0.0f) << when;
        EXPECT_EQ(hero->motion.fallTime, 0.0f) << when;
        EXPECT_EQ(hero->motion.armSwing, 0.0f) << when;
        for (const auto& body : {std::make_pair(level->cube->actor, start.box),
                                 std::make_pair(crateActor(), start.crate)}) {
            const physics::Transform pose = body.first->getGlobalPose();
            EXPECT_NEAR(glm::length(pose.p - body.second.p), 0.0f, 1e-5f) << when;
            EXPECT_NEAR(std::abs(pose.q.x * body.second.q.x + pose.q.y * body.second.q.y +
                                 pose.q.z * body.second.q.z + pose.q.w * body.second.q.w),
                        1.0f, 1e-5f)
                << when;
            EXPECT_EQ(body.first->getLinearVelocity(), physics::Vec3(0.0f)) << when;
            EXPECT_EQ(body.first->getAngularVelocity(), physics::Vec3(0.0f)) << when;
        }
        // The drawn boxes are where their bodies are, at once.
        EXPECT_NEAR(glm::length(vec3(level->cube->modelMatrix[3]) - start.box.p), 0.0f, 1e-5f) << when;
        EXPECT_NEAR(glm::length(level->objects[scene::kFinishIndex]->getPosition() - start.crate.p), 0.0f, 1e-5f)
            << when;
        EXPECT_EQ(level->spinningRock->modelMatrix, start.spin) << when;
        EXPECT_FALSE(level->gameWon) << when;
        EXPECT_FALSE(level->gameOver) << when;
        EXPECT_FALSE(level->run.paused()) << when;
        EXPECT_FALSE(level->run.newBest()) << when;
        EXPECT_EQ(level->run.clock().steps(), 0u) << when;
        // The camera sits behind and above the hero, at once, and looks ahead of him.
        const vec3 eye = vec3(start.hero * vec4(0.0f, scene::kChaseBehind, scene::kChaseAbove, 1.0f));
        EXPECT_NEAR(glm::length(level->camera->eye - eye), 0.0f, 1e-4f) << when;
        const vec3 ahead = glm::normalize(vec3(start.hero[3]) + scene::kChaseLookAhead * hero->direction - eye);
        EXPECT_NEAR(glm::dot(level->camera->direction, ahead), 1.0f, 1e-5f) << when;
    }

    // The run goes again as from the start: the box drops from its height, the hero walks.
    void expectARunFromTheStart(const std::string& when) {
        const uint32_t stepsBefore = level->run.clock().steps();
        keys.press(GLFW_KEY_UP);
        stepFor(0.5f, kDt);
        keys.releaseAll();
        EXPECT_EQ(level->run.clock().steps(), stepsBefore + 30) << when;
        EXPECT_NEAR(glm::dot(heroAt() - vec3(start.hero[3]), vec3(0.0f, 0.0f, -1.0f)), 5.0f, 0.3f) << when;
        const float dropped = start.box.p.y - level->cube->actor->getGlobalPose().p.y;
        EXPECT_GT(dropped, 0.5f) << when;
        EXPECT_LT(dropped, 2.0f) << when;
        EXPECT_FALSE(level->gameOver) << when;
    }

    StartState start;
    std::string dataHome;
};

TEST_F(RunTest, ANewRunAfterAWinStartsOverFromTheStart) {
    keys.press(GLFW_KEY_UP);
    stepFor(1.0f, kDt);
    keys.releaseAll();
    winNow();
    // ENTER, as a player presses it.
    pressKey(GLFW_KEY_ENTER);
    expectAtStart("after a win and ENTER");
    expectARunFromTheStart("after a win");
}

TEST_F(RunTest, ANewRunAfterFallingIntoTheLakeStartsOverFromTheStart) {
    fallIntoTheLake();
    // The gamepad's Start: plugged in (one poll), then pressed.
    keys.pad.connected = true;
    keys.pad.name = "Scripted Pad";
    pollGamepad();
    keys.pad.buttons[GLFW_GAMEPAD_BUTTON_START] = true;
    pollGamepad();
    expectAtStart("after the lake and Start");
    // Held, Start does not start another run.
    step(kDt);
    const float timeRun = level->run.clock().seconds();
    pollGamepad();
    EXPECT_EQ(level->run.clock().seconds(), timeRun);
    keys.pad.buttons[GLFW_GAMEPAD_BUTTON_START] = false;
    pollGamepad();
    expectARunFromTheStart("after the lake");
}

TEST_F(RunTest, ANewRunMidRunStartsOverFromTheStart) {
    // Walk, turn and jump while the box is still falling and the crate settles.
    keys.press(GLFW_KEY_UP);
    stepFor(0.4f, kDt);
    keys.press(GLFW_KEY_LEFT);
    keys.press(GLFW_KEY_SPACE);
    stepFor(0.3f, kDt);
    ASSERT_NE(level->cube->actor->getLinearVelocity(), physics::Vec3(0.0f));
    ASSERT_GT(level->run.clock().seconds(), 0.5f);
    keys.releaseAll();
    level->startNewRun();
    expectAtStart("mid-run");
    expectARunFromTheStart("mid-run");
}

TEST_F(RunTest, TheTimerRunsUntilAResultAndStopsThere) {
    struct ResultCase {
        const char* name;
        std::function<void()> reach;
    };
    const ResultCase results[] = {
        {"a win", [this] { winNow(); }},
        {"a fall into the lake", [this] { fallIntoTheLake(); }},
    };
    for (const ResultCase& result : results) {
        level->startNewRun();
        // From the first move to a result it counts every step's time, however long the run.
        keys.tap(GLFW_KEY_LEFT);
        for (uint32_t i = 1; i <= 90; ++i) {
            step(kDt);
            ASSERT_EQ(level->run.clock().steps(), i) << result.name;
        }
        result.reach();
        const uint32_t stopped = level->run.clock().steps();
        EXPECT_GT(stopped, 90u) << result.name;
        stepFor(2.0f, kDt);
        EXPECT_EQ(level->run.clock().steps(), stopped) << result.name;
    }
    // R after a win clears it; the clock goes on from where it stopped while the run does.
    level->startNewRun();
    keys.tap(GLFW_KEY_LEFT);
    step(kDt);
    winNow();
    const uint32_t stopped = level->run.clock().steps();
    keys.press(GLFW_KEY_R);
    step(kDt);
    keys.release(GLFW_KEY_R);
    EXPECT_EQ(level->run.clock().steps(), stopped + 1);
}

TEST_F(RunTest, PauseFreezesTheWorldTheTimerAndTheHeroUntilPressedAgain) {
    keys.press(GLFW_KEY_UP);
    stepFor(0.3f, kDt);  // the box is falling, the hero walking
    ASSERT_NE(level->cube->actor->getLinearVelocity(), physics::Vec3(0.0f));

    pressKey(GLFW_KEY_P);
    ASSERT_TRUE(level->run.paused());
    const mat4 hero = level->player->modelMatrix;
    const mat4 leftHand = level->player->leftHand.modelMatrix;
    const physics::Transform box = level->cube->actor->getGlobalPose();
    const mat4 boxDrawn = level->cube->modelMatrix;
    const physics::Transform crate = crateActor()->getGlobalPose();
    const mat4 spin = level->spinningRock->modelMatrix;
    const vec3 eye = level->camera->eye;
    const uint32_t timer = level->run.clock().steps();
    const float video = level->videoTimer;
    const uint32_t frame = level->crashFrameIndex;
    // Three seconds with UP and SPACE held: nothing moves.
    keys.press(GLFW_KEY_SPACE);
    stepFor(3.0f, kDt);
    keys.release(GLFW_KEY_SPACE);
    EXPECT_EQ(level->player->modelMatrix, hero);
    EXPECT_EQ(level->player->leftHand.modelMatrix, leftHand);
    EXPECT_EQ(level->cube->actor->getGlobalPose().p, box.p);
    EXPECT_EQ(level->cube->modelMatrix, boxDrawn);
    EXPECT_EQ(crateActor()->getGlobalPose().p, crate.p);
    EXPECT_EQ(level->spinningRock->modelMatrix, spin);
    EXPECT_EQ(level->camera->eye, eye);
    EXPECT_EQ(level->run.clock().steps(), timer);
    EXPECT_EQ(level->videoTimer, video);
    EXPECT_EQ(level->crashFrameIndex, frame);

    // P again: the box falls on and the hero walks on.
    pressKey(GLFW_KEY_P);
    EXPECT_FALSE(level->run.paused());
    stepFor(0.5f, kDt);
    EXPECT_LT(level->cube->actor->getGlobalPose().p.y, box.p.y - 0.3f);
    EXPECT_NEAR(glm::dot(heroAt() - vec3(hero[3]), level->player->direction), 5.0f, 0.3f);
    EXPECT_EQ(level->run.clock().steps(), timer + 30);
}

TEST_F(RunTest, AHalfTiltedStickWalksAtFullSpeedAndARestingOneNotAtAll) {
    keys.pad.connected = true;
    keys.pad.name = "Scripted Pad";
    const vec3 from = heroAt();
    keys.pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -0.2f;  // inside the dead zone
    stepFor(0.5f, kDt);
    EXPECT_NEAR(glm::length(heroAt() - from), 0.0f, 0.05f);
    keys.pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -0.5f;
    stepFor(1.0f, kDt);
    EXPECT_NEAR(glm::dot(heroAt() - from, vec3(0.0f, 0.0f, -1.0f)), 10.0f, 0.5f);
}

TEST_F(RunTest, AWinSetsTheBestTimeOnlyWhenItIsFaster) {
    const std::string file = useTemporaryRecord();
    keys.tap(GLFW_KEY_LEFT);
    stepFor(1.0f, kDt);
    passEveryGate();
    winNow();
    EXPECT_TRUE(level->run.newBest());
    const uint32_t first = level->run.clock().steps();
    EXPECT_EQ(level->run.bestTime().bestSteps(), first);
    std::ifstream in(file);
    double saved = 0.0;
    in >> saved;
    EXPECT_NEAR(saved, first / 60.0, 0.0005);

    // A slower run is no new best and leaves the record alone.
    level->startNewRun();
    keys.tap(GLFW_KEY_LEFT);
    stepFor(2.0f, kDt);
    passEveryGate();
    winNow();
    EXPECT_FALSE(level->run.newBest());
    EXPECT_EQ(level->run.bestTime().bestSteps(), first);

    // A faster one is, and the next launch reads it.
    level->startNewRun();
    keys.tap(GLFW_KEY_LEFT);
    passEveryGate();
    winNow();
    EXPECT_TRUE(level->run.newBest());
    testing::internal::CaptureStderr();
    const trial::BestTime relaunched(file);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(relaunched.bestSteps(), 1u);
}

// The card of a record win slower than the best names the best's medal, its difference to
// the best and the sum of best as the player's records on disk hold them, not as this run
// would: a best of 27.0 s (gold on track 1, under 28.5 s) and a win of 30.5 s (silver), with a
// sum of best of about 25.0 s that the win's own segments cannot lower.
TEST_F(RunTest, TheCardsMedalDifferenceAndSumOfBestComeFromTheRecords) {
    const std::string file = useTemporaryRecord();
    const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(level->levelFile);
    ASSERT_TRUE(identity);
    const std::string ghost = trial::ghostPath(file, 1);
    const size_t segments = level->run.checkpoints().table().size() + 1;
    const uint32_t best = 1620;      // steps: 27.0 s
    const uint32_t segment = 1500 / static_cast<uint32_t>(segments);
    testing::internal::CaptureStderr();
    {
        // An earlier launch's records, written by their own writers.
        trial::BestTime earlier(file, identity->whole, ghost, false);
        std::vector<uint32_t> splits;
        for (size_t gate = 1; gate < segments; ++gate) {
            splits.push_back(static_cast<uint32_t>(gate) * best / static_cast<uint32_t>(segments));
        }
        ASSERT_TRUE(earlier.record(best, nullptr, splits));
        trial::SegmentBests sums(trial::segmentsPath(file), identity->whole, segments, false);
        for (size_t i = 0; i < segments; ++i) {
            sums.offer(i, segment);
        }
    }
    // This launch reads them as start-up does.
    level->run.useRecords(trial::BestTime(file, identity->whole, ghost, true),
                          trial::SegmentBests(trial::segmentsPath(file), identity->whole, segments, true));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(level->run.bestTime().bestSteps(), best);
    const uint32_t sumOfBest = segment * static_cast<uint32_t>(segments);
    ASSERT_EQ(level->run.segmentBests().sum(), std::optional<uint32_t>(sumOfBest));

    keys.tap(GLFW_KEY_LEFT);
    stepFor(30.5f - kDt, kDt);
    passEveryGate();
    winNow();
    ASSERT_EQ(level->run.clock().steps(), 1830u);
    ASSERT_TRUE(level->run.recordWin());
    EXPECT_FALSE(level->run.newBest());

    std::vector<std::string> lines;
    setHudTextSink([&](Shader*, const std::string& text, float, float, float, glm::vec3) { lines.push_back(text); });
    renderHud();
    setHudTextSink(nullptr);
    std::string card;
    for (const std::string& line : lines) {
        card += line + "|";
    }
    EXPECT_NE(card.find("Time: 30.5 s   |+3.5|"), std::string::npos) << card;
    EXPECT_NE(card.find("|Best: 27.0 s|"), std::string::npos) << card;
    EXPECT_NE(card.find("|Gold medal|"), std::string::npos) << card;
    EXPECT_EQ(card.find("Silver"), std::string::npos) << card;
    EXPECT_EQ(card.find("New"), std::string::npos) << card;
    EXPECT_NE(card.find("Sum of best: " + tenthsText(sumOfBest) + " s|"), std::string::npos) << card;
}

// Another track is asked for only on a card: N for the next, or TAB's list, where the arrows
// choose and ENTER plays the choice (the frame loop then builds it).
TEST_F(RunTest, OnACardNAndTheTrackListAskForAnotherTrack) {
    pressKey(GLFW_KEY_N);
    pressKey(GLFW_KEY_TAB);
    EXPECT_EQ(requestedTrack, 0) << "asked during the run";
    EXPECT_FALSE(trackMenu.open);

    pressKey(GLFW_KEY_P);
    pressKey(GLFW_KEY_N);
    EXPECT_EQ(requestedTrack, 2);
    requestedTrack = 0;

    pressKey(GLFW_KEY_TAB);
    ASSERT_TRUE(trackMenu.open);
    EXPECT_EQ(trackMenu.lines.size(), trial::tracks().size());
    EXPECT_EQ(selectedTrack(), 1) << "the list opens on the track being played";
    pressKey(GLFW_KEY_UP);
    EXPECT_EQ(selectedTrack(), static_cast<int>(trial::tracks().size())) << "wraps round";
    pressKey(GLFW_KEY_DOWN);
    pressKey(GLFW_KEY_DOWN);
    pressKey(GLFW_KEY_DOWN);
    EXPECT_EQ(selectedTrack(), 3);
    pressKey(GLFW_KEY_ENTER);
    EXPECT_EQ(requestedTrack, 3);
    EXPECT_FALSE(trackMenu.open);
    EXPECT_TRUE(level->run.paused()) << "ENTER in the list is no new run here";
    requestedTrack = 0;

    // The same on a gamepad: the D-pad chooses, Start plays.
    keys.pad.connected = true;
    keys.pad.name = "Scripted Pad";
    pollGamepad();
    pressKey(GLFW_KEY_TAB);
    keys.pad.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = true;
    pollGamepad();
    keys.pad.buttons[GLFW_GAMEPAD_BUTTON_DPAD_DOWN] = false;
    pollGamepad();
    keys.pad.buttons[GLFW_GAMEPAD_BUTTON_START] = true;
    pollGamepad();
    EXPECT_EQ(requestedTrack, 2);
    EXPECT_FALSE(trackMenu.open);
    EXPECT_TRUE(level->run.paused()) << "Start in the list is no new run here";
    requestedTrack = 0;
}

// N or ENTER to a track whose level file is damaged: the track in play stays, and the
// status line says which track cannot be played and why (the line standard error has), for
// long enough to read it. Played in a copy of the asset folder (links to every file) whose
// track 2 file is cut short.
TEST_F(RunTest, ATrackWhoseLevelFileIsDamagedSaysWhyOnScreen) {
    namespace fs = std::filesystem;
    const fs::path assets = fs::current_path();
    char pattern[] = "/tmp/quarn_assets_XXXXXX";
    dataHome = mkdtemp(pattern);
    const fs::path copy = dataHome;
    const std::string damaged = trial::findTrack(2)->levelFile;
    // Links to everything but the folders on the way to the damaged file, which are made
    // anew holding links to everything else.
    std::function<void(const fs::path&, const fs::path&)> mirror = [&](const fs::path& from, const fs::path& to) {
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path relative = fs::relative(entry.path(), assets);
            const fs::path target = to / entry.path().filename();
            if (relative == fs::path(damaged)) {
                std::ofstream(target) << "<?xml version=\"1.0\"?><COLLADA";
            } else if (entry.is_directory() && fs::path(damaged).string().rfind(relative.string() + "/", 0) == 0) {
                fs::create_directory(target);
                mirror(entry.path(), target);
            } else {
                fs::create_symlink(entry.path(), target);
            }
        }
    };
    mirror(assets, copy);
    fs::current_path(copy);
    testing::internal::CaptureStderr();
    statusMessage.clear();
    statusMessageTime = 0.0f;
    pressKey(GLFW_KEY_P);
    pressKey(GLFW_KEY_N);
    ASSERT_EQ(requestedTrack, 2);
    requestedTrack = 0;
    const bool switched = switchToTrack(2);
    const std::string error = testing::internal::GetCapturedStderr();
    fs::current_path(assets);

    EXPECT_FALSE(switched);
    EXPECT_EQ(app::scene.get(), level) << "the track in play stays";
    EXPECT_EQ(level->trackNumber, 1);
    ASSERT_FALSE(error.empty());
    const std::string reason = error.substr(0, error.find('\n'));
    EXPECT_NE(reason.find(damaged), std::string::npos) << reason;
    EXPECT_EQ(statusMessage, "Track 2 cannot be played: " + reason);
    EXPECT_GT(statusMessageTime, 3.0f) << "longer than a setting's word";
}

}  // namespace
}  // namespace quarn
