// The best winning time on disk: kept across launches, rewritten only by a faster win,
// never stopped by a missing, damaged or unwritable record. Every case works in a
// temporary data folder of its own.
#include "scene/best_time.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quarn::scene {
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
    EXPECT_EQ(lineCount(errors), 1) << errors;  // no record yet: said once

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
    // Written through a temporary file that is renamed: nothing else is left beside it.
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(record).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "best_time");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(BestTimeTest, ADamagedRecordMeansNoBestWithOneLineAndIsReplacedByTheNextWin) {
    const std::string damaged[] = {
        "", "fast", "12.5 seconds", "12.5\n13.0\n", "-3.0", "0", "nan", "inf", "1e30",
        std::string("12.5\0junk", 9), std::string(200, '9'),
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
}  // namespace quarn::scene
