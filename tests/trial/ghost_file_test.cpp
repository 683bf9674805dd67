// The ghost file through its real reader and writer, in a temporary folder: a run survives
// the round trip bit for bit, and every kind of damaged or foreign file is refused with one
// reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "trial/best_time.h"
#include "trial/ghost_file.h"
#include "trial/last_run.h"

namespace quarn::trial {
namespace {

const TrackIdentity kTrack{0x0badc0ffee0ddf00ull, 0x1234abcd5678ef90ull};
const TrackIdentity kForeignTrack{0x0badc0ffee0ddf00ull, 0x1234abcd5678ef91ull};
constexpr size_t kCountAt = 40;       // the step count's offset in the file
constexpr size_t kChecksumBytes = 8;

uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

void putU32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xffu);
    }
}

// A file changed on purpose keeps a valid checksum, so that the field itself is refused.
void resign(std::string& bytes) {
    const std::string body = bytes.substr(0, bytes.size() - kChecksumBytes);
    const uint64_t sum = fnv1a(body);
    for (int i = 0; i < 8; ++i) {
        bytes[body.size() + i] = static_cast<char>((sum >> (8 * i)) & 0xffu);
    }
}

// Three steps: walk, walk and turn, jump onto the finish.
RunRecord sampleRun() {
    RunRecord run;
    for (int i = 0; i <= 3; ++i) {
        HeroPose pose;
        for (int k = 0; k < 12; ++k) {
            pose.body[k] = 0.1f * static_cast<float>(k) + static_cast<float>(i);
        }
        pose.armSwing = 12.5f * static_cast<float>(i);
        pose.legSwing = -12.5f * static_cast<float>(i);
        pose.limbs = static_cast<LimbSwing>(i % 3);
        run.poses.push_back(pose);
    }
    run.actions = {actionBit(Action::WalkForward),
                   static_cast<ActionSet>(actionBit(Action::WalkForward) | actionBit(Action::TurnLeft)),
                   actionBit(Action::Jump)};
    run.finishStep = 3;
    run.clockStartStep = 1;
    return run;
}

// The same run as the first version of the format wrote it: no clock start and no result in
// the header, the track's identity that of its level file alone.
std::string firstVersionOf(const RunRecord& run, uint64_t model) {
    std::string bytes = encodeGhost(run, model);
    putU32(bytes, 8, 1);
    bytes.erase(48, 8);
    resign(bytes);
    return bytes;
}

// As the second version wrote it: a clock start, no result (every file of it is a win).
std::string secondVersionOf(const RunRecord& run, uint64_t whole) {
    std::string bytes = encodeGhost(run, whole);
    putU32(bytes, 8, 2);
    bytes.erase(52, 4);
    resign(bytes);
    return bytes;
}

// The sample run lost in its second step (a rock), as the last run keeps it: two steps.
RunRecord lostRun() {
    RunRecord run = sampleRun();
    run.poses.resize(3);
    run.actions.resize(2);
    run.finishStep = 0;
    run.lossStep = 2;
    return run;
}

class GhostFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_ghost_XXXXXX";
        folder = mkdtemp(pattern);
        file = folder + "/ghost_track1";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    void writeBytes(const std::string& bytes) const {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string folder;
    std::string file;
};

// Written by its one writer, the won best time's decision, and read back: the same run, its
// kept time, and nothing else left in the folder (no temporary file, whatever its name).
TEST_F(GhostFileTest, AWonRunComesBackBitForBit) {
    const RunRecord run = sampleRun();
    const std::string bestFile = folder + "/best_time";
    testing::internal::CaptureStderr();
    BestTime best(bestFile, kTrack.whole, file, false);
    EXPECT_TRUE(best.record(run.keptSteps(), &run));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string why;
    const std::optional<GhostRun> read = readGhostFile(file, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->gameVersion, QUARN_GAME_VERSION);
    EXPECT_EQ(read->record.finishStep, 3u);
    EXPECT_EQ(read->record.clockStartStep, 1u);
    EXPECT_EQ(read->record.keptSteps(), 3u);
    EXPECT_EQ(read->record.actions, run.actions);
    ASSERT_EQ(read->record.poses.size(), run.poses.size());
    for (size_t i = 0; i < run.poses.size(); ++i) {
        EXPECT_EQ(std::memcmp(read->record.poses[i].body, run.poses[i].body, sizeof(run.poses[i].body)), 0);
        EXPECT_EQ(read->record.poses[i].armSwing, run.poses[i].armSwing);
        EXPECT_EQ(read->record.poses[i].legSwing, run.poses[i].legSwing);
        EXPECT_EQ(read->record.poses[i].limbs, run.poses[i].limbs);
    }
    EXPECT_EQ(ghostPath("/home/a/.local/share/quarn/best_time", 1), "/home/a/.local/share/quarn/ghost_track1");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".lock", "best_time", "ghost_track1"}));
}

// A file of the first version is still read, its clock started in the step of the first
// move among its actions; another version is refused by name, never misread.
TEST_F(GhostFileTest, AFileOfTheFirstVersionIsReadWithItsClockFromItsFirstMove) {
    RunRecord run = sampleRun();
    run.actions[0] = 0;  // stood for a step: the clock started in the second
    run.clockStartStep = 2;
    writeBytes(firstVersionOf(run, kTrack.model));
    std::string why;
    const std::optional<GhostRun> read = readGhostFile(file, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.clockStartStep, 2u);
    EXPECT_EQ(read->record.keptSteps(), 2u);
    EXPECT_EQ(read->record.actions, run.actions);
    // Its identity is the level file's alone: a first-version file of another model is foreign.
    EXPECT_FALSE(readGhostFile(file, TrackIdentity{kTrack.model + 1, kTrack.whole}, &why));
    EXPECT_EQ(why, kOtherTrack);
}

// The last run, lost, comes back as lost in the step it was lost in, its clock as it stood;
// a won run of the second version still reads as the win it was.
TEST_F(GhostFileTest, ALostRunComesBackLostAndSecondVersionFilesStayWins) {
    writeBytes(encodeGhost(lostRun(), kTrack.whole));
    std::string why;
    std::optional<GhostRun> read = readGhostFile(file, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.lossStep, 2u);
    EXPECT_EQ(read->record.finishStep, 0u);
    EXPECT_EQ(read->record.endStep(), 2u);
    EXPECT_TRUE(read->record.lostFirst());
    EXPECT_EQ(read->record.clockStartStep, 1u);
    EXPECT_EQ(read->record.actions, lostRun().actions);

    // Lost before the hero moved: no clock, still a run to watch.
    RunRecord still = lostRun();
    still.clockStartStep = 0;
    writeBytes(encodeGhost(still, kTrack.whole));
    read = readGhostFile(file, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.clockStartStep, 0u);

    writeBytes(secondVersionOf(sampleRun(), kTrack.whole));
    read = readGhostFile(file, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.finishStep, 3u);
    EXPECT_EQ(read->record.lossStep, 0u);
    EXPECT_EQ(read->record.keptSteps(), 3u);
    EXPECT_EQ(read->record.actions, sampleRun().actions);
}

// The last run is written at its first result, cut at that step, once per run: a win after
// R does not replace the loss; the next run's result does; a replay's run is never kept.
TEST_F(GhostFileTest, TheLastRunIsWrittenOnceAtItsFirstResult) {
    const std::string lastFile = lastRunPath(folder + "/best_time", 2);
    EXPECT_EQ(lastFile, folder + "/last_run_track2");
    LastRun last(lastFile, kTrack.whole);
    RunRecord run = sampleRun();  // three steps, lost in the second, still recording
    run.finishStep = 0;
    run.lossStep = 2;
    last.keep(run);
    std::string why;
    std::optional<GhostRun> read = readGhostFile(lastFile, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.lossStep, 2u);
    EXPECT_EQ(read->record.stepCount(), 2u);
    ASSERT_TRUE(last.run());
    EXPECT_EQ(last.run()->actions, read->record.actions);

    // Every write replaces the file under a new inode: the same inode is the file not written.
    struct stat written {};
    ASSERT_EQ(stat(lastFile.c_str(), &written), 0);
    run.finishStep = 3;  // R, and won in the third step
    last.keep(run);
    struct stat after {};
    ASSERT_EQ(stat(lastFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, written.st_ino) << "the run was written twice";
    read = readGhostFile(lastFile, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_TRUE(read->record.lostFirst());

    last.startRun();
    last.keep(sampleRun());
    read = readGhostFile(lastFile, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.finishStep, 3u);
    EXPECT_FALSE(read->record.lostFirst());

    last.stopKeeping();
    last.startRun();
    last.keep(lostRun());
    read = readGhostFile(lastFile, kTrack, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->record.finishStep, 3u) << "a replay's run was kept";
    EXPECT_EQ(last.run()->finishStep, 3u);
}

TEST_F(GhostFileTest, DamagedAndForeignFilesAreRefusedWithTheirReason) {
    const std::string good = encodeGhost(sampleRun(), kTrack.whole);
    struct BadCase {
        const char* name;
        std::function<std::string()> bytes;
        TrackIdentity track;
        const char* reason;  // the start of what the reader says
    };
    const BadCase cases[] = {
        {"empty", [] { return std::string(); }, kTrack, "truncated: 0 bytes"},
        {"cut in the header", [&] { return good.substr(0, 30); }, kTrack, "truncated: 30 bytes"},
        {"cut in the poses", [&] { return good.substr(0, 120); }, kTrack, "truncated: declares 3 steps"},
        {"the checksum cut off", [&] { return good.substr(0, good.size() - 1); }, kTrack, "truncated: declares 3 steps"},
        {"a byte too many", [&] { return good + "x"; }, kTrack, "1 bytes after the end of the run"},
        {"another magic", [&] { return "QUARNGHX" + good.substr(8); }, kTrack, "not a ghost file"},
        {"another format version", [&] {
             std::string b = good;
             putU32(b, 8, 4);
             resign(b);
             return b;
         }, kTrack, "format version 4, this game reads versions 1 to 3"},
        {"another track", [&] { return good; }, kForeignTrack, "recorded on another track"},
        {"a clock started after the finish", [&] {
             std::string b = good;
             putU32(b, 48, 4);
             resign(b);
             return b;
         }, kTrack, "clock start step 4 outside the run's 3 steps"},
        {"a first-version run that never moved", [&] {
             RunRecord still = sampleRun();
             still.actions = {0, 0, 0};
             return firstVersionOf(still, kTrack.model);
         }, kTrack, "the run's clock never started"},
        {"more steps declared than held", [&] {
             std::string b = good;
             putU32(b, kCountAt, 1000);
             resign(b);
             return b;
         }, kTrack, "truncated: declares 1000 steps (61124 bytes) but holds 307 bytes"},
        {"a count no file may hold", [&] {
             std::string b = good;
             putU32(b, kCountAt, 0xffffffffu);
             resign(b);
             return b;
         }, kTrack, "declares 4294967295 steps; a ghost holds 1 to 36000"},
        {"no steps", [&] {
             std::string b = good;
             putU32(b, kCountAt, 0);
             resign(b);
             return b;
         }, kTrack, "declares 0 steps"},
        {"a finish after the last step", [&] {
             std::string b = good;
             putU32(b, 44, 4);
             resign(b);
             return b;
         }, kTrack, "finish step 4 outside the run's 3 steps"},
        {"a pose that is not a number", [&] {
             std::string b = good;
             putU32(b, 56, 0x7fc00000u);
             resign(b);
             return b;
         }, kTrack, "a pose out of range"},
        {"a result neither won nor lost", [&] {
             std::string b = good;
             putU32(b, 52, 3);
             resign(b);
             return b;
         }, kTrack, "result 3, neither won (1) nor lost (2)"},
        {"a lost run ending after its last step", [&] {
             std::string b = encodeGhost(lostRun(), kTrack.whole);
             putU32(b, 44, 3);
             resign(b);
             return b;
         }, kTrack, "end step 3 outside the run's 2 steps"},
        {"an action no key holds", [&] {
             std::string b = good;
             b[b.size() - kChecksumBytes - 1] = static_cast<char>(0x80);
             resign(b);
             return b;
         }, kTrack, "an action out of range"},
    };
    for (const BadCase& bad : cases) {
        writeBytes(bad.bytes());
        std::string why;
        EXPECT_FALSE(readGhostFile(file, bad.track, &why)) << bad.name;
        EXPECT_EQ(why.rfind(bad.reason, 0), 0u) << bad.name << ": " << why;
    }

    // Every single byte flipped, anywhere, is refused.
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x01);
        std::string why;
        EXPECT_FALSE(decodeGhost(flipped, kTrack, &why)) << "byte " << i;
        EXPECT_FALSE(why.empty()) << "byte " << i;
    }
}

TEST_F(GhostFileTest, WhatIsNoFileIsRefused) {
    std::string why;
    EXPECT_FALSE(readGhostFile(file, kTrack, &why));
    EXPECT_EQ(why, "no such file");
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(readGhostFile(file, kTrack, &why));  // would block on a FIFO
    EXPECT_EQ(why, "not a regular file");
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(readGhostFile(file, kTrack, &why));
    EXPECT_EQ(why, "not a regular file");
}

}  // namespace
}  // namespace quarn::trial
