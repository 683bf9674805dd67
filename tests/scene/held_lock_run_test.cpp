// A record run on the real level while another copy of the game holds the record lock: the
// autopilot's run on track 1 at 60 frames a second, its records written through the record
// writer as the game writes them. The game steps on through every gate and the win while the
// writer waits, the card says "New best!", and once the lock is free the best with its splits,
// its ghost and the segments are on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hud.h"
#include "tests/support/autopilot.h"
#include "tests/support/lock_holder.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"
#include "trial/ghost_file.h"
#include "trial/record_writer.h"

namespace quarn {
namespace {

constexpr float kFrame = 1.0f / 60.0f;  // seconds: one step a frame
constexpr uint64_t kTrack = 0x00c0ffee12345678ull;

class HeldLockRunTest : public test::SceneTest {
protected:
    void TearDown() override {
        test::SceneTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }
    // The card's best line as the overlay draws it from the scene.
    std::string bestLine() {
        std::string line;
        setHudTextSink([&](Shader*, const std::string& text, float, float, float, glm::vec3) {
            if (text.rfind("Best: ", 0) == 0) {
                line = text;
            }
        });
        renderHud();
        setHudTextSink(nullptr);
        return line;
    }
    std::string dataFolder;
};

TEST_F(HeldLockRunTest, TheGameStepsOnWhileTheLockIsHeldAndTheRecordsLandWhenItIsFree) {
    char pattern[] = "/tmp/quarn_held_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataFolder = pattern;
    const std::string best = dataFolder + "/best_time";
    const std::string ghost = dataFolder + "/ghost_track1";
    const std::string segments = dataFolder + "/best_time.segments";
    const size_t gates = level->run.checkpoints().table().size();
    ASSERT_GT(gates, 2u);

    test::LockHolder other(dataFolder + "/.lock");
    ASSERT_TRUE(other.holds());
    trial::RecordWriter writer;
    {
        trial::BestTime record(best, kTrack, ghost, true);
        trial::SegmentBests sums(segments, kTrack, gates + 1, true);
        record.writeWith(&writer);
        sums.writeWith(&writer);
        level->run.useRecords(std::move(record), std::move(sums));
    }
    level->startNewRun();
    testing::internal::CaptureStderr();

    test::Autopilot pilot(levelgen::levelLayout(trackNumber), keys);
    int steps = 0;
    int stepsWhileWaiting = 0;
    for (int frame = 0; frame < 120 * 60 && !level->gameWon && !level->gameOver; ++frame) {
        pilot.steer(level->player->getPosition(), level->player->getOrientation(),
                    level->objects[scene::kFinishIndex]->getPosition(), kFrame);
        step(kFrame);
        if (level->run.checkpoints().passed() > 0) {
            ++steps;
            stepsWhileWaiting += writer.pending() > 0 ? 1 : 0;
        }
    }
    ASSERT_TRUE(level->gameWon) << level->run.note();
    ASSERT_TRUE(level->run.newBest());
    EXPECT_EQ(level->run.checkpoints().passed(), gates);
    // A second on the card.
    keys.releaseAll();
    for (int frame = 0; frame < 60; ++frame) {
        step(kFrame);
        ++steps;
        stepsWhileWaiting += writer.pending() > 0 ? 1 : 0;
    }
    EXPECT_GT(steps, 60);
    EXPECT_EQ(stepsWhileWaiting, steps) << "a step waited for the record lock";
    const uint32_t time = level->run.clock().steps();
    EXPECT_EQ(bestLine(), "Best: " + tenthsText(time) + " s   New best!");
    EXPECT_FALSE(std::filesystem::exists(best));

    other.letGo();
    ASSERT_TRUE(writer.finish(std::chrono::seconds(10)));
    step(kFrame);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(bestLine(), "Best: " + tenthsText(time) + " s   New best!");
    const trial::BestTime onDisk(best, kTrack, std::string(), false);
    ASSERT_TRUE(onDisk.hasBest());
    EXPECT_EQ(onDisk.bestSteps(), time);
    EXPECT_EQ(onDisk.bestSplits(), level->run.splits().times());
    std::string why;
    const std::optional<trial::GhostRun> kept = trial::readGhostFile(ghost, trial::TrackIdentity{0, kTrack}, &why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->record.keptSteps(), time);
    const trial::SegmentBests sums(segments, kTrack, gates + 1, false);
    ASSERT_TRUE(sums.sum());
    EXPECT_EQ(*sums.sum(), time);
}

}  // namespace
}  // namespace quarn
