// The record writer: a record run's writes (the segments at each gate, the best with its ghost
// and splits at the win) are done off the game's thread, so the run goes on stepping while
// another copy of the game holds the record lock, and the records land when it lets go; a
// faster best another copy wrote meanwhile takes the new best back; quitting waits for what
// is queued, within its bound. Every case works in a temporary data folder of its own.
#include "trial/record_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/lock_holder.h"
#include "trial/best_time.h"
#include "trial/ghost_file.h"
#include "trial/record_file.h"
#include "trial/run.h"
#include "trial/segment_bests.h"

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;
using test::LockHolder;

constexpr uint64_t kTrack = 0x00c0ffee12345678ull;
// Far more than a write takes; reached only when a write is stuck.
constexpr std::chrono::milliseconds kWritten(10000);


// A run whose clock kept `steps` steps: the ghost of a win of that time.
RunRecord runOf(uint32_t steps) {
    RunRecord run;
    run.poses.resize(size_t{steps} + 1);
    run.actions.assign(steps, actionBit(Action::WalkForward));
    run.finishStep = steps;
    run.clockStartStep = 1;
    return run;
}

// A straight track along x = 0, from z = 10 on, with gates at z = -5 and z = -10, played with
// the records in `folder` as the game plays them: written through the writer.
struct RecordTrack {
    RecordTrack(const std::string& folder, RecordWriter* writer)
        : bestFile(folder + "/best_time"), ghostFile(folder + "/ghost_track1"), segmentsFile(folder + "/best_time.segments") {
        std::vector<CheckpointGate> gates;
        for (const float z : {-5.0f, -10.0f}) {
            CheckpointGate gate;
            gate.centre = glm::vec3(0.0f, 0.0f, z);
            gate.halfWidth = 3.0f;
            gate.bottom = -1.0f;
            gate.top = 5.0f;
            gates.push_back(gate);
        }
        run.setCheckpoints(Checkpoints(gates));
        CorridorTable way;
        way.centreline = {glm::vec2(0.0f, 10.0f), glm::vec2(0.0f, -100.0f)};
        way.halfWidth = 3.0f;
        way.margin = 1.0f;
        run.setCorridor(Corridor(way));
        BestTime best(bestFile, kTrack, ghostFile, true);
        SegmentBests segments(segmentsFile, kTrack, 3, true);
        best.writeWith(writer);
        segments.writeWith(writer);
        run.useRecords(std::move(best), std::move(segments));
        run.pressNewRun();
    }

    // One step as the Scene takes it: the writes' outcomes first, then the hero's move half a
    // metre on along the track, and the finish at z = -15. True when the outcomes took a new
    // best back.
    bool step() {
        const bool takenBack = run.takeWriteOutcomes();
        run.beginStep();
        if (!run.over()) {
            const glm::vec3 from = hero;
            hero.z -= 0.5f;
            run.move(true, from, hero);
            if (hero.z <= -15.0f) {
                ghost = runOf(run.clock().steps());
                run.reachFinish();
            }
        }
        run.endStep(&ghost);
        return takenBack;
    }

    std::string bestFile;
    std::string ghostFile;
    std::string segmentsFile;
    Run run;
    glm::vec3 hero{0.0f};
    RunRecord ghost;
};

class RecordWriterTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_writer_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/quarn";
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(fs::path(folder).parent_path(), ignored);
    }
    std::string folder;
};

// Another copy holds the lock through the run's two gates and its win: every step is taken
// while the writer waits, nothing is on disk yet and the card says "New best!"; once the lock
// is free the best, its ghost and splits, and every segment are written, and nothing is said.
TEST_F(RecordWriterTest, ARecordRunStepsOnWhileTheLockIsHeldAndItsRecordsLandWhenItIsFree) {
    LockHolder other(folder + "/.lock");
    ASSERT_TRUE(other.holds());
    RecordWriter writer;
    RecordTrack track(folder, &writer);
    testing::internal::CaptureStderr();

    int steps = 0;
    int stepsWhileWaiting = 0;
    bool gatePassed = false;
    // Through both gates to the finish, then two seconds on the crate with the card up.
    for (int i = 0; i < 30 + 120; ++i) {
        track.step();
        gatePassed = gatePassed || track.run.checkpoints().passed() > 0;
        if (gatePassed) {
            ++steps;
            stepsWhileWaiting += writer.pending() > 0 ? 1 : 0;
        }
    }
    ASSERT_TRUE(track.run.gameWon());
    EXPECT_EQ(track.run.checkpoints().passed(), 2u);
    EXPECT_GT(steps, 120);
    EXPECT_EQ(stepsWhileWaiting, steps) << "a step waited for the record lock";
    RunSnapshot shown = track.run.snapshot();
    EXPECT_TRUE(shown.newBest);
    EXPECT_FALSE(shown.bestNotSaved);
    const uint32_t time = shown.bestSteps;
    EXPECT_EQ(time, 30u);
    EXPECT_FALSE(fs::exists(track.bestFile));
    EXPECT_FALSE(fs::exists(track.segmentsFile));

    other.letGo();
    ASSERT_TRUE(writer.finish(kWritten));
    track.step();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(track.run.bestTime().saveState(), SaveState::Saved);
    shown = track.run.snapshot();
    EXPECT_TRUE(shown.newBest);
    EXPECT_FALSE(shown.bestNotSaved);

    const BestTime onDisk(track.bestFile, kTrack, std::string(), false);
    ASSERT_TRUE(onDisk.hasBest());
    EXPECT_EQ(onDisk.bestSteps(), time);
    EXPECT_EQ(onDisk.bestSplits(), (std::vector<uint32_t>{10, 20}));
    std::string why;
    const std::optional<GhostRun> ghost = readGhostFile(track.ghostFile, TrackIdentity{0, kTrack}, &why);
    ASSERT_TRUE(ghost) << why;
    EXPECT_EQ(ghost->record.keptSteps(), time);
    const SegmentBests segments(track.segmentsFile, kTrack, 3, false);
    EXPECT_EQ(segments.bests(), (std::vector<uint32_t>{10, 10, 10}));
}

// A win is decided against what this copy knows; a faster best another copy wrote since the
// track was loaded is found by the writer under the lock, and the next step's card says so:
// no "New best!", the faster best shown, a note naming it, and the win's ghost not kept.
TEST_F(RecordWriterTest, AFasterBestAnotherCopyWroteTakesTheNewBestBack) {
    RecordWriter writer;
    RecordTrack track(folder, &writer);
    std::ofstream(track.bestFile) << "0.250\ntrack 00c0ffee12345678\nsplits 5 10\n";

    bool takenBack = false;
    while (!track.run.gameWon()) {
        takenBack = track.step() || takenBack;
    }
    EXPECT_FALSE(takenBack);
    EXPECT_TRUE(track.run.snapshot().newBest) << "decided against the best this copy read";
    ASSERT_TRUE(writer.finish(kWritten));
    EXPECT_TRUE(track.step());
    EXPECT_FALSE(track.step()) << "taken back once";

    const RunSnapshot shown = track.run.snapshot();
    EXPECT_FALSE(shown.newBest);
    EXPECT_FALSE(shown.bestNotSaved);
    EXPECT_EQ(shown.bestSteps, 15u);
    EXPECT_EQ(track.run.bestTime().bestSplits(), (std::vector<uint32_t>{5, 10}));
    EXPECT_EQ(shown.note, "Not a new best: another copy of the game set 0.2 s");
    EXPECT_EQ(track.run.bestTime().saveState(), SaveState::Overtaken);
    EXPECT_FALSE(fs::exists(track.ghostFile));
    const BestTime onDisk(track.bestFile, kTrack, std::string(), false);
    EXPECT_EQ(onDisk.bestSteps(), 15u);
}

// A write that fails (a folder where the lock file goes: the lock can never be taken) is said
// on standard error and in the run's snapshot, for the card.
TEST_F(RecordWriterTest, AFailedWriteIsSaidInTheSnapshot) {
    fs::create_directories(folder + "/.lock");
    RecordWriter writer;
    RecordTrack track(folder, &writer);
    // From the first step: the writer says a gate's failed segments write on its own thread,
    // at once or later.
    testing::internal::CaptureStderr();
    while (!track.run.gameWon()) {
        track.step();
    }
    ASSERT_TRUE(writer.finish(kWritten));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Best time: cannot write " + folder + "/.lock"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Sum of best: cannot write " + folder + "/.lock"), std::string::npos) << errors;
    EXPECT_FALSE(track.run.snapshot().bestNotSaved) << "said before the game took it in";
    track.step();
    const RunSnapshot shown = track.run.snapshot();
    EXPECT_TRUE(shown.newBest);
    EXPECT_TRUE(shown.bestNotSaved);
    EXPECT_EQ(shown.bestSteps, 30u);  // kept until the game ends
    // A new run's card is a new card.
    track.run.pressNewRun();
    EXPECT_FALSE(track.run.snapshot().bestNotSaved);
}

// The game ends while a write waits for a lock another copy holds for good: the writer's
// thread is joined at once, not at the end of the writer's long wait, and nothing is written.
TEST_F(RecordWriterTest, EndingTheWriterStopsAWriteWaitingForAHeldLock) {
    LockHolder other(folder + "/.lock");
    ASSERT_TRUE(other.holds());
    // A hang is the fault looked for here: turn one into a failure instead of a stuck suite.
    alarm(kWriterLockWait.count() / 1000 / 2);
    testing::internal::CaptureStderr();
    {
        RecordWriter writer;
        BestTime best(folder + "/best_time", kTrack, std::string(), true);
        best.writeWith(&writer);
        EXPECT_TRUE(best.record(600));
        EXPECT_FALSE(writer.finish(std::chrono::milliseconds(100)));
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    alarm(0);
    EXPECT_NE(errors.find("held by another copy of the game when this one ended"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder + "/best_time"));
    // Writes wait for a held lock again afterwards.
    std::string why;
    EXPECT_FALSE(replaceRecord(folder + "/best_time",
                               [](const std::optional<std::string>&) { return std::optional<std::string>("10.000\n"); },
                               &why));
    EXPECT_EQ(why, folder + "/.lock: held by another copy of the game for over a second");
}

// The writer does its requests one at a time, in order; finish waits for every one queued
// and gives up at its bound while one is stuck (the game then quits without it).
TEST_F(RecordWriterTest, RequestsRunInOrderAndFinishWaitsForThemWithinItsBound) {
    std::promise<void> unstick;
    std::shared_future<void> stuck = unstick.get_future().share();
    std::mutex guard;
    std::vector<int> done;
    RecordWriter writer;
    writer.submit([&, stuck]() {
        stuck.wait();
        const std::lock_guard<std::mutex> hold(guard);
        done.push_back(1);
    });
    for (int request = 2; request <= 4; ++request) {
        writer.submit([&, request]() {
            const std::lock_guard<std::mutex> hold(guard);
            done.push_back(request);
        });
    }
    EXPECT_FALSE(writer.finish(std::chrono::milliseconds(50)));
    EXPECT_EQ(writer.pending(), 4u);
    unstick.set_value();
    ASSERT_TRUE(writer.finish(kWritten));
    EXPECT_EQ(writer.pending(), 0u);
    const std::lock_guard<std::mutex> hold(guard);
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace quarn::trial
