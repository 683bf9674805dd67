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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trial/record_file.h"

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

    EXPECT_TRUE(first.record(24.25f));
    EXPECT_EQ(readRecord(), "24.250\n");
    EXPECT_FALSE(first.record(30.0f));
    EXPECT_FALSE(first.record(24.25f));  // a tie is not a new best
    EXPECT_EQ(readRecord(), "24.250\n");

    BestTime second = launch(&errors);
    EXPECT_EQ(errors, "");
    ASSERT_TRUE(second.hasBest());
    EXPECT_FLOAT_EQ(second.best(), 24.25f);
    EXPECT_TRUE(second.record(19.7f));

    BestTime third = launch(&errors);
    ASSERT_TRUE(third.hasBest());
    EXPECT_NEAR(third.best(), 19.7f, 0.0005f);
    // Written through temporary files that are renamed: only the record and the folder's
    // lock file are left.
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(record).parent_path())) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{".lock", "best_time"}));
}

TEST_F(BestTimeTest, ADamagedRecordMeansNoBestWithOneLineAndIsReplacedByTheNextWin) {
    const std::string damaged[] = {
        "", "fast", "12.5 seconds", "12.5\n13.0\n", "-3.0", "0", "nan", "inf", "1e30",
        std::string("12.5\0junk", 9), std::string(200, '9'),
        // Below one step of the game: no run is that fast, and it could never be beaten.
        "1e-50", "0.010\n",
        // A flipped byte: '2' ^ 0x40 is 'r'.
        "24.r50\n",
    };
    for (const std::string& text : damaged) {
        writeRecord(text);
        std::string errors;
        BestTime best = launch(&errors);
        EXPECT_FALSE(best.hasBest()) << "record '" << text << "'";
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(record), std::string::npos) << errors;
        EXPECT_TRUE(best.record(40.0f));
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
        EXPECT_TRUE(best.record(40.0f));
        errors = testing::internal::GetCapturedStderr();
        EXPECT_FLOAT_EQ(best.best(), 40.0f);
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
    EXPECT_TRUE(best.record(40.0f));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_LT(waited, 5.0);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FLOAT_EQ(best.best(), 40.0f);
    close(held);
}

// Two copies of the game, each started before the other's last win, win round after round
// in step: copy 1 a quarter second faster than copy 0 in each round, both a second faster
// each round. A reader beside them must only ever see a whole record that never gets
// slower, and the fastest time of all must be what is left.
TEST_F(BestTimeTest, TwoCopiesWinningAtOnceKeepTheFastestTimeWhole) {
    constexpr int kRounds = 200;
    const auto timeOf = [](int copy, int round) { return 1000.0f - static_cast<float>(round) - 0.25f * copy; };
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
                status |= after.hasBest() && after.best() <= timeOf(copy, round) + 0.0005f ? 0 : 1;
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

TEST_F(BestTimeTest, AFolderThatCannotBeWrittenKeepsTheBestInMemory) {
    // "quarn" is a plain file, so the record's folder can never be made, even by root.
    std::ofstream(dataHome + "/quarn") << "in the way";
    std::string errors;
    BestTime best = launch(&errors);
    EXPECT_FALSE(best.hasBest());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(best.record(33.0f));
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1) << errors;
    ASSERT_TRUE(best.hasBest());
    EXPECT_FLOAT_EQ(best.best(), 33.0f);
    EXPECT_FALSE(best.record(35.0f));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(best.record(30.0f));
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(best.best(), 30.0f);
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
    unsetenv("HOME");
    EXPECT_EQ(bestTimePath(), "");

    // No folder at all: still a game, with one line saying the best is not kept.
    std::string errors;
    testing::internal::CaptureStderr();
    BestTime best(bestTimePath());
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(errors), 1);
    EXPECT_TRUE(best.record(12.0f));

    savedData != nullptr ? setenv("XDG_DATA_HOME", data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace quarn::trial
