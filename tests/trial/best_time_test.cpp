// The best winning time on disk: kept across launches, rewritten only by a faster win,
// never stopped by a missing, damaged, hostile or unwritable record, and kept whole and the
// fastest by two copies of the game writing at once. Every case works in a temporary data
// folder of its own.
#include "trial/best_time.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trial/ghost_file.h"
#include "trial/record_file.h"
#include "trial/run_clock.h"

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;

class BestTimeTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_best_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataHome = pattern;
        record = dataHome + "/quarn/best_time";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dataHome, ignored);
    }

    void writeRecord(const std::string& text) {
        fs::create_directories(fs::path(record).parent_path());
        std::ofstream(record, std::ios::binary) << text;
    }
    std::string readRecord() const {
        std::ifstream in(record, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Loads the record as a new launch would, with what it printed on standard error.
    BestTime launch(std::string* errors) {
        testing::internal::CaptureStderr();
        BestTime best(record);
        *errors = testing::internal::GetCapturedStderr();
        return best;
    }

    std::string dataHome;
    std::string record;
};

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

TEST_F(BestTimeTest, TheBestSurvivesARestartAndOnlyAFasterWinReplacesIt) {
    std::string errors;
    BestTime first = launch(&errors);
    EXPECT_FALSE(first.hasBest());
    EXPECT_EQ(errors, "");  // a first start has no record and says nothing

    EXPECT_TRUE(first.record(1455));
    EXPECT_EQ(readRecord(), "24.250\n");
    EXPECT_FALSE(first.record(1800));
    EXPECT_FALSE(first.record(1455));  // a tie is not a new best
    EXPECT_EQ(readRecord(), "24.250\n");

    BestTime second = launch(&errors);
    EXPECT_EQ(errors, "");
    ASSERT_TRUE(second.hasBest());
    EXPECT_EQ(second.bestSteps(), 1455u);
    EXPECT_TRUE(second.record(1182));

    BestTime third = launch(&errors);
    ASSERT_TRUE(third.hasBest());
    EXPECT_EQ(third.bestSteps(), 1182u);
    // Written through temporary files that are renamed: only the record and the folder's
    // lock file are left.
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(record).parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".lock", "best_time"}));
}

// A time is whole steps: stored as steps / 60 with three places, read back to the very
// step, and shown with its tenths cut from the exact value (1,500 steps: 25.0 s everywhere).
TEST_F(BestTimeTest, TimesAreWholeStepsStoredReadBackAndShownExactly) {
    const struct {
        uint32_t steps;
        const char* stored;
        const char* shown;
    } cases[] = {{1, "0.017\n", "0.0"},       {6, "0.100\n", "0.1"},         {1499, "24.983\n", "24.9"},
                 {1500, "25.000\n", "25.0"}, {7199, "119.983\n", "119.9"}, {36000, "600.000\n", "600.0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        fs::remove_all(dataHome + "/quarn");
        std::string errors;
        BestTime best = launch(&errors);
        EXPECT_TRUE(best.record(c.steps));
        EXPECT_EQ(readRecord(), c.stored);
        EXPECT_EQ(launch(&errors).bestSteps(), c.steps);
        EXPECT_EQ(tenthsText(c.steps), c.shown);
    }
}

TEST_F(BestTimeTest, ADamagedRecordMeansNoBestWithOneLineAndIsReplacedByTheNextWin) {
    const std::string damaged[] = {
        "", "fast", "12.5 seconds", "12.5\n13.0\n", "-3.0", "0", "nan", "inf", "1e30",
        std::string("12.5\0junk", 9), std::string(200, '9'),
        // Below one step of the game: no run is that fast, and it could never be beaten.
        "1e-50", "0.010\n",
        // A flipped byte: '2' ^ 0x40 is 'r'.
        "24.r50\n",
        // Beyond any run of the game: more than a day.
        "999999.000\n", "86400.017\n",
    };
    for (const std::string& text : damaged) {
        writeRecord(text);
        std::string errors;
        BestTime best = launch(&errors);
        EXPECT_FALSE(best.hasBest()) << "record '" << text << "'";
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(record), std::string::npos) << errors;
        EXPECT_TRUE(best.record(2400));
        EXPECT_EQ(readRecord(), "40.000\n");
    }
    // White space around the one number is fine.
    writeRecord("  31.5 \n");
    std::string errors;
    EXPECT_TRUE(launch(&errors).hasBest());
    EXPECT_EQ(errors, "");
}

TEST_F(BestTimeTest, AnUnreadableRecordMeansNoBest) {
    // A folder where the file should be cannot be read as one, even by root.
    fs::create_directories(record);
    std::string errors;
    BestTime best = launch(&errors);
    EXPECT_FALSE(best.hasBest());
    EXPECT_EQ(lineCount(errors), 1) << errors;
}

// Files no game of ours left there: the start never hangs, says one line when there is
// something to say, and a win afterwards replaces the record (never writing through a link)
// or, when it cannot, says one line and keeps the best in memory.
TEST_F(BestTimeTest, HostileFilesNeverHangTheGameNorAreWrittenThrough) {
    struct HostileCase {
        const char* name;
        const char* path;    // made in the record's folder
        const char* kind;    // "fifo", "link", "folder", "big"
        bool lineAtStart;    // the record cannot be read
        bool recordWritten;  // the next win lands in the record file
    };
    const HostileCase cases[] = {
        {"a FIFO as the record", "best_time", "fifo", true, true},
        {"a link as the record", "best_time", "link", true, true},
        {"a link at the old fixed temporary name", "best_time.tmp", "link", false, true},
        {"a folder as the record", "best_time", "folder", true, false},
        {"a FIFO as the lock file", ".lock", "fifo", false, false},
        {"a link as the lock file", ".lock", "link", false, false},
        {"a record of ten megabytes", "best_time", "big", true, true},
    };
    // A hang is the fault looked for here: turn one into a failure instead of a stuck suite.
    alarm(30);
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataHome + "/quarn");
        fs::create_directories(dataHome + "/quarn");
        const std::string victim = dataHome + "/victim";
        std::ofstream(victim, std::ios::binary) << "not a time\n";
        const std::string hostile = dataHome + "/quarn/" + c.path;
        const std::string kind = c.kind;
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(hostile.c_str(), 0644), 0);
        } else if (kind == "link") {
            fs::create_symlink(victim, hostile);
        } else if (kind == "folder") {
            fs::create_directories(hostile);
        } else {
            std::ofstream(hostile, std::ios::binary) << std::string(10u << 20, '7');
        }

        std::string errors;
        BestTime best = launch(&errors);
        EXPECT_FALSE(best.hasBest());
        EXPECT_EQ(lineCount(errors), c.lineAtStart ? 1 : 0) << errors;

        testing::internal::CaptureStderr();
        EXPECT_TRUE(best.record(2400));
        errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(best.bestSteps(), 2400u);
        EXPECT_EQ(lineCount(errors), c.recordWritten ? 0 : 1) << errors;
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(record)) && readRecord() == "40.000\n", c.recordWritten);
        std::ifstream in(victim, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), "not a time\n");
    }
    alarm(0);
}

// A copy of the game stuck while holding the lock costs the winner a second, not the game.
TEST_F(BestTimeTest, ALockHeldForGoodFailsTheWriteAndKeepsTheBestInMemory) {
    fs::create_directories(dataHome + "/quarn");
    const int held = open((dataHome + "/quarn/.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string errors;
    BestTime best = launch(&errors);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(best.record(2400));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_LT(waited, 5.0);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(best.bestSteps(), 2400u);
    close(held);
}

// The line names the lock, not the record, when the lock is what failed.
TEST_F(BestTimeTest, ALockThatIsNoLockFileIsNamedInTheLine) {
    fs::create_directories(dataHome + "/quarn/.lock");
    std::string errors;
    BestTime best = launch(&errors);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(best.record(2400));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_NE(errors.find("cannot write " + dataHome + "/quarn/.lock: "), std::string::npos) << errors;
    EXPECT_EQ(best.bestSteps(), 2400u);  // kept in memory
}

// Two copies of the game, each started before the other's last win, win round after round
// in step: copy 1 a quarter second faster than copy 0 in each round, both a second faster
// each round. A reader beside them must only ever see a whole record that never gets
// slower, and the fastest time of all must be what is left.
TEST_F(BestTimeTest, TwoCopiesWinningAtOnceKeepTheFastestTimeWhole) {
    constexpr int kRounds = 200;
    const auto timeOf = [](int copy, int round) { return static_cast<uint32_t>(60000 - 60 * round - 15 * copy); };
    pid_t copies[2] = {};
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = fork();
        ASSERT_GE(copies[copy], 0);
        if (copies[copy] == 0) {
            int status = 0;
            for (int round = 0; round < kRounds; ++round) {
                BestTime best(record);
                best.record(timeOf(copy, round));
                // Whatever happened, the record is at least as fast as this copy's win.
                BestTime after(record);
                status |= after.hasBest() && after.bestSteps() <= timeOf(copy, round) ? 0 : 1;
            }
            _exit(status);
        }
    }

    float lastSeen = 1.0e9f;
    int reads = 0;
    int copiesLeft = 2;
    int statuses[2] = {-1, -1};
    while (copiesLeft > 0) {
        for (int copy = 0; copy < 2; ++copy) {
            int status = 0;
            if (statuses[copy] == -1 && waitpid(copies[copy], &status, WNOHANG) == copies[copy]) {
                statuses[copy] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                --copiesLeft;
            }
        }
        const std::optional<std::string> text = quarn::trial::readRecord(record, 64);
        if (!text) {
            continue;  // before the first win
        }
        ++reads;
        char* end = nullptr;
        const float seen = std::strtof(text->c_str(), &end);
        const size_t dot = text->find('.');
        ASSERT_TRUE(dot != std::string::npos && text->size() == dot + 5 && text->back() == '\n' &&
                    end == text->c_str() + dot + 4)
            << "torn record '" << *text << "'";
        ASSERT_LE(seen, lastSeen) << "a slower time replaced " << lastSeen;
        lastSeen = seen;
    }
    EXPECT_EQ(statuses[0], 0) << "copy 0 saw its win lost";
    EXPECT_EQ(statuses[1], 0) << "copy 1 saw its win lost";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(readRecord(), "800.750\n");
}

// A run whose clock kept `steps` steps, its poses marked with them so a ghost tells whose it is.
RunRecord runOf(uint32_t steps) {
    RunRecord run;
    run.poses.resize(size_t{steps} + 1);
    run.poses.back().armSwing = static_cast<float>(steps);
    run.actions.assign(steps, actionBit(Action::WalkForward));
    run.finishStep = steps;
    run.clockStartStep = 1;
    return run;
}

constexpr uint64_t kTrack = 0x00c0ffee12345678ull;

// Two copies win round after round at once, each with its ghost: whenever either looks
// (under the lock, as a writer would), the ghost on disk is the run of the best time on disk.
TEST_F(BestTimeTest, TwoCopiesWinningAtOnceLeaveTheFasterBestWithItsOwnGhost) {
    constexpr int kRounds = 60;
    const std::string ghost = dataHome + "/quarn/ghost_track1";
    // Each copy starts each round from the record as it stood before the other's last win.
    const auto stepsOf = [](int copy, int round) { return static_cast<uint32_t>(6000 - 20 * round - 7 * copy); };
    pid_t copies[2] = {};
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = fork();
        ASSERT_GE(copies[copy], 0);
        if (copies[copy] == 0) {
            int status = 0;
            for (int round = 0; round < kRounds; ++round) {
                const RunRecord run = runOf(stepsOf(copy, round));
                BestTime best(record, kTrack, ghost, false);
                best.record(stepsOf(copy, round), &run);
                uint32_t bestSteps = 0;
                uint32_t ghostSteps = 0;
                replaceRecords({ghost, record}, [&](const RecordContents& current) -> std::optional<RecordContents> {
                    std::string why;
                    const std::optional<GhostRun> kept =
                        current[0] ? decodeGhost(*current[0], TrackIdentity{0, kTrack}, &why) : std::nullopt;
                    ghostSteps = kept ? kept->record.keptSteps() : 0;
                    const float marked = kept ? kept->record.poses.back().armSwing : 0.0f;
                    ghostSteps = marked == static_cast<float>(ghostSteps) ? ghostSteps : 0;
                    bestSteps = current[1] ? static_cast<uint32_t>(std::lround(std::strtod(current[1]->c_str(), nullptr) * 60.0))
                                           : 0;
                    return std::nullopt;
                });
                status |= ghostSteps == bestSteps ? 0 : 1;
            }
            _exit(status);
        }
    }
    for (int copy = 0; copy < 2; ++copy) {
        int status = 0;
        ASSERT_EQ(waitpid(copies[copy], &status, 0), copies[copy]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "copy " << copy << " saw a ghost of another best";
    }
    const BestTime after(record, kTrack, ghost, false);
    ASSERT_TRUE(after.hasBest());
    EXPECT_EQ(after.bestSteps(), stepsOf(1, kRounds - 1));
    std::string why;
    const std::optional<GhostRun> kept = readGhostFile(ghost, TrackIdentity{0, kTrack}, &why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->record.keptSteps(), after.bestSteps());
}

// A wait at the start longer than the longest recording, the hero standing still, then a
// winning run: the run is recorded whole, and the new best is written with its ghost.
TEST_F(BestTimeTest, ALongWaitAtTheStartStillGivesTheNewBestItsGhost) {
    const std::string ghost = dataHome + "/quarn/ghost_track1";
    HeroPose standing;
    standing.body[0] = 1.0f;
    standing.body[10] = 1.0f;
    RunRecording recording;
    recording.start(standing);
    // Coming to rest, then eleven minutes of standing still.
    for (uint32_t step = 0; step < 60; ++step) {
        standing.body[11] = 5.0f - 0.01f * static_cast<float>(step);
        recording.recordStep(0, standing, false, false);
    }
    for (uint32_t step = 0; step < 11 * 60 * 60; ++step) {
        recording.recordStep(0, standing, false, false);
    }
    constexpr uint32_t kRun = 1500;
    for (uint32_t step = 1; step <= kRun; ++step) {
        HeroPose walking = standing;
        walking.body[11] -= 0.1f * static_cast<float>(step);
        recording.recordStep(actionBit(Action::WalkForward), walking, step == kRun, true);
    }
    ASSERT_TRUE(recording.complete()) << "the wait filled the recording";
    ASSERT_EQ(recording.run().keptSteps(), kRun);
    EXPECT_EQ(recording.stepsRun(), 60 + 11 * 60 * 60 + kRun);

    BestTime best(record, kTrack, ghost, true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(best.record(kRun, &recording.run()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string why;
    const std::optional<GhostRun> kept = readGhostFile(ghost, TrackIdentity{0, kTrack}, &why);
    ASSERT_TRUE(kept) << why;
    EXPECT_EQ(kept->record.keptSteps(), kRun);
    // The wait is kept up to the world's rest, and the ghost still waits at the start.
    EXPECT_LE(kept->record.clockStartStep, kKeptWaitSteps + 1);
    EXPECT_EQ(std::memcmp(&kept->record.poses[kept->record.clockStartStep - 1], &standing, sizeof(HeroPose)), 0);
}

// The best time is bound to its track: one of another version of the track is no best, and
// at start-up it is set aside under another name with one line, not deleted. A record from
// before identities (one line) stands. A best that cannot be written writes no ghost either,
// and says so in one line; a ghost that cannot be written keeps the best time off the disk
// too, and says so in one line naming the ghost.
TEST_F(BestTimeTest, ARecordOfAnotherTrackIsSetAsideAndNoHalfDecisionIsWritten) {
    const std::string ghost = dataHome + "/quarn/ghost_track1";
    writeRecord("24.250\ntrack 00c0ffee12345679\n");
    std::string errors;
    testing::internal::CaptureStderr();
    const BestTime shown(record, kTrack, ghost, false);  // the track list only looks
    EXPECT_FALSE(shown.hasBest());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    BestTime best(record, kTrack, ghost, true);
    errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(best.hasBest());
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_NE(errors.find(record + ".set-aside"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(record));
    std::ifstream aside(record + ".set-aside");
    std::string first;
    std::getline(aside, first);
    EXPECT_EQ(first, "24.250");

    // From before identities: it stands, and the next record binds it.
    writeRecord("24.250\n");
    BestTime old(record, kTrack, ghost, true);
    ASSERT_TRUE(old.hasBest());
    EXPECT_EQ(old.bestSteps(), 1455u);
    const RunRecord run = runOf(1500 - 60);
    EXPECT_TRUE(old.record(1440, &run));
    EXPECT_EQ(readRecord(), "24.000\ntrack 00c0ffee12345678\n");
    EXPECT_TRUE(fs::is_regular_file(ghost));

    // A ghost that cannot be written (a folder in its place): neither file changes.
    fs::remove(ghost);
    fs::create_directories(ghost + "/in_the_way");
    const RunRecord faster = runOf(1200);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(old.record(1200, &faster));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_NE(errors.find("cannot write " + ghost), std::string::npos) << errors;
    EXPECT_EQ(readRecord(), "24.000\ntrack 00c0ffee12345678\n");
    EXPECT_EQ(old.bestSteps(), 1200u);  // kept in memory
}

// The best run's splits go with its time in the same file and the same decision: a launch
// reads them back, a record without them (every record from before splits) stands with none,
// a damaged splits line is one line and the best stands without it, and a copy that lost the
// race takes the winner's splits with the winner's time.
TEST_F(BestTimeTest, TheBestRunsSplitsAreKeptWithItsTime) {
    const std::string ghost = dataHome + "/quarn/ghost_track1";
    {
        BestTime best(record, kTrack, ghost, true);
        EXPECT_TRUE(best.record(1500, nullptr, {400, 900, 1320}));
        EXPECT_EQ(readRecord(), "25.000\ntrack 00c0ffee12345678\nsplits 400 900 1320\n");
        // Slower: neither the time nor the splits change.
        EXPECT_FALSE(best.record(1560, nullptr, {300, 800, 1300}));
        EXPECT_EQ(best.bestSplits(), (std::vector<uint32_t>{400, 900, 1320}));
    }
    BestTime again(record, kTrack, ghost, true);
    ASSERT_TRUE(again.hasBest());
    EXPECT_EQ(again.bestSplits(), (std::vector<uint32_t>{400, 900, 1320}));

    const struct {
        std::string text;
        bool damaged;  // one line said, and the best without splits
    } cases[] = {
        {"25.000\ntrack 00c0ffee12345678\n", false},
        {"25.000\n", false},
        {"25.000\ntrack 00c0ffee12345678\nsplits\n", false},
        {"25.000\ntrack 00c0ffee12345678\nsplits 400 x 1320\n", true},
        {"25.000\ntrack 00c0ffee12345678\nsplits 900 400\n", true},      // not rising
        {"25.000\ntrack 00c0ffee12345678\nsplits 400 1500\n", true},     // not before the finish
        {"25.000\ntrack 00c0ffee12345678\nsplits 0 400\n", true},
        {"25.000\ntrack 00c0ffee12345678\nsplits 400 99999999999999999999\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeRecord(c.text);
        testing::internal::CaptureStderr();
        BestTime best(record, kTrack, ghost, true);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(best.hasBest());
        EXPECT_EQ(best.bestSteps(), 1500u);
        EXPECT_TRUE(best.bestSplits().empty());
        EXPECT_EQ(lineCount(errors), c.damaged ? 1 : 0) << errors;
        if (c.damaged) {
            EXPECT_NE(errors.find(record), std::string::npos) << errors;
        }
        // The next best writes its splits whole over whatever was there.
        EXPECT_TRUE(best.record(1440, nullptr, {380, 870}));
        EXPECT_EQ(readRecord(), "24.000\ntrack 00c0ffee12345678\nsplits 380 870\n");
    }

    // Another copy wrote a faster run meanwhile: its splits come with its time.
    writeRecord("25.000\ntrack 00c0ffee12345678\nsplits 400 900\n");
    BestTime stale(record, kTrack, ghost, true);
    writeRecord("20.000\ntrack 00c0ffee12345678\nsplits 350 700\n");
    EXPECT_FALSE(stale.record(1440, nullptr, {380, 870}));
    EXPECT_EQ(stale.bestSteps(), 1200u);
    EXPECT_EQ(stale.bestSplits(), (std::vector<uint32_t>{350, 700}));
}

TEST_F(BestTimeTest, AFolderThatCannotBeWrittenKeepsTheBestInMemory) {
    // "quarn" is a plain file, so the record's folder can never be made, even by root.
    std::ofstream(dataHome + "/quarn") << "in the way";
    std::string errors;
    BestTime best = launch(&errors);
    EXPECT_FALSE(best.hasBest());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(best.record(1980));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    ASSERT_TRUE(best.hasBest());
    EXPECT_EQ(best.bestSteps(), 1980u);
    EXPECT_FALSE(best.record(2100));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(best.record(1800));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(best.bestSteps(), 1800u);
}

TEST_F(BestTimeTest, TheRecordLivesInTheDataHomeElseUnderHome) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string data = savedData != nullptr ? savedData : "";
    const std::string home = savedHome != nullptr ? savedHome : "";

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(bestTimePath(), "/data/home/quarn/best_time");
    // A relative data home does not count, as the XDG rules say.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(bestTimePath(), "/home/player/.local/share/quarn/best_time");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(bestTimePath(), "/home/player/.local/share/quarn/best_time");
    // A relative HOME, as for the settings: the records would land in the asset folder.
    setenv("HOME", "relative/home", 1);
    EXPECT_EQ(bestTimePath(), "");
    unsetenv("HOME");
    EXPECT_EQ(bestTimePath(), "");

    // No folder at all: still a game, with one line saying the best is not kept.
    std::string errors;
    testing::internal::CaptureStderr();
    BestTime best(bestTimePath());
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1);
    EXPECT_TRUE(best.record(720));

    savedData != nullptr ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace quarn::trial
