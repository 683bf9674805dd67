// What a record run has to chase: its splits against the best run's, the sum of best kept on
// disk (merged with another copy's, damaged files a line and a fresh start), and the medal a
// time earns. Every file case works in a temporary data folder of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "trial/medal.h"
#include "trial/run_splits.h"
#include "trial/segment_bests.h"

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTrack = 0x00c0ffee12345678ull;

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// Gates passed at 400, 900 and 1320 against a best of 420, 880 and 1320: ahead, behind,
// even; each difference shows for three seconds of steps and then goes.
TEST(RunSplitsTest, EachGateIsWeighedAgainstTheBestsSplitThereAndShownForThreeSeconds) {
    RunSplits splits;
    const std::vector<uint32_t> best = {420, 880, 1320};
    EXPECT_EQ(splits.pass(400, best), 400u);  // the first segment runs from the clock's start
    EXPECT_EQ(splits.shown(), std::optional<int32_t>(-20));
    for (uint32_t i = 0; i + 1 < kSplitShownSteps; ++i) {
        splits.step();
    }
    EXPECT_EQ(splits.shown(), std::optional<int32_t>(-20));
    splits.step();
    EXPECT_EQ(splits.shown(), std::nullopt);

    EXPECT_EQ(splits.pass(900, best), 500u);
    EXPECT_EQ(splits.shown(), std::optional<int32_t>(20));
    EXPECT_EQ(splits.pass(1320, best), 420u);
    EXPECT_EQ(splits.shown(), std::optional<int32_t>(0));
    EXPECT_EQ(splits.finish(1500), 180u);
    EXPECT_EQ(splits.times(), (std::vector<uint32_t>{400, 900, 1320}));

    // A first record run (no best) and a best from before splits: nothing to show.
    splits.reset();
    EXPECT_EQ(splits.pass(400, {}), 400u);
    EXPECT_EQ(splits.shown(), std::nullopt);
    EXPECT_EQ(splits.differences(), (std::vector<std::optional<int32_t>>{std::nullopt}));
    EXPECT_EQ(splits.finish(1000), 600u);
}

class SegmentBestsTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_segments_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        file = folder + "/quarn/best_time.segments";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void write(const std::string& text) const {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Loads the file as a launch of the game would, with what it said on standard error.
    SegmentBests launch(std::string* errors, bool setAside = true) const {
        testing::internal::CaptureStderr();
        SegmentBests bests(file, kTrack, 3, setAside);
        *errors = testing::internal::GetCapturedStderr();
        return bests;
    }

    std::string folder;
    std::string file;
};

TEST_F(SegmentBestsTest, TheFastestOfEachSegmentIsKeptAndSummedOnceAllAreRun) {
    std::string errors;
    SegmentBests bests = launch(&errors);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(bests.offer(0, 400));
    EXPECT_TRUE(bests.offer(1, 520));
    EXPECT_EQ(bests.sum(), std::nullopt);  // the last segment not run yet
    EXPECT_EQ(read(), "segments 00c0ffee12345678\n400 520 0\n");
    EXPECT_TRUE(bests.offer(2, 300));
    EXPECT_EQ(bests.sum(), std::optional<uint32_t>(1220));
    EXPECT_FALSE(bests.offer(1, 520));  // not faster
    EXPECT_FALSE(bests.offer(1, 600));
    EXPECT_TRUE(bests.offer(1, 480));
    EXPECT_FALSE(bests.offer(3, 10));  // no such segment

    // Another copy ran the first segment faster meanwhile: the faster of each stays.
    write("segments 00c0ffee12345678\n390 700 0\n");
    EXPECT_TRUE(bests.offer(2, 290));
    EXPECT_EQ(read(), "segments 00c0ffee12345678\n390 480 290\n");
    EXPECT_EQ(bests.bests(), (std::vector<uint32_t>{390, 480, 290}));

    const SegmentBests again = launch(&errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(again.sum(), std::optional<uint32_t>(1160));
}

TEST_F(SegmentBestsTest, ADamagedFileIsOneLineAndAFreshStartThatTheNextSegmentReplaces) {
    const std::string damaged[] = {
        "", "segments\n", "garbage", "segments 00c0ffee12345678\n400 520\n",  // a segment short
        "segments 00c0ffee12345678\n400 520 300 200\n", "segments 00c0ffee12345678\n400 -5 300\n",
        "segments 00c0ffee12345678\n400 520 300\njunk\n", std::string("segments 00c0ffee12345678\n4\0 5 3\n", 33),
        "segments 00c0ffee1234567\n400 520 300\n", std::string(5000, '7'),
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text.substr(0, 60));
        write(text);
        std::string errors;
        SegmentBests bests = launch(&errors);
        EXPECT_EQ(bests.bests(), (std::vector<uint32_t>{0, 0, 0}));
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_NE(errors.find(file), std::string::npos) << errors;
        EXPECT_TRUE(bests.offer(1, 500));
        EXPECT_EQ(read(), "segments 00c0ffee12345678\n0 500 0\n");
    }
}

// Read as the best time reads its file: no final newline, CRLF line ends (a text editor's),
// an identity in upper case.
TEST_F(SegmentBestsTest, AFileAsAnEditorLeavesItIsRead) {
    const std::string edited[] = {
        "segments 00c0ffee12345678\n400 520 300",
        "segments 00c0ffee12345678\r\n400 520 300\r\n",
        "segments 00C0FFEE12345678\n400 520 300\n",
    };
    for (const std::string& text : edited) {
        SCOPED_TRACE(text);
        write(text);
        std::string errors;
        EXPECT_EQ(launch(&errors).sum(), std::optional<uint32_t>(1220));
        EXPECT_EQ(errors, "");
    }
}

TEST_F(SegmentBestsTest, SegmentsOfAnotherVersionOfTheTrackAreSetAside) {
    write("segments 00c0ffee12345679\n400 520 300\n");
    std::string errors;
    EXPECT_EQ(launch(&errors, false).sum(), std::nullopt);  // the track list only looks
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(launch(&errors).sum(), std::nullopt);
    EXPECT_EQ(lineCount(errors), 1) << errors;
    EXPECT_TRUE(fs::exists(file + ".set-aside"));
    EXPECT_FALSE(fs::exists(file));
}

// The boundaries: a target's own time earns its medal, one step over does not.
TEST(MedalTest, ATimeEarnsTheBestMedalWhoseTargetItMeets) {
    const MedalTimes times{3600, 3000, 2400, 2100};
    const struct {
        uint32_t steps;
        Medal medal;
    } cases[] = {{1, Medal::Ace},      {2100, Medal::Ace},     {2101, Medal::Gold},   {2400, Medal::Gold},
                 {2401, Medal::Silver}, {3000, Medal::Silver}, {3001, Medal::Bronze}, {3600, Medal::Bronze},
                 {3601, Medal::None},   {0, Medal::None}};
    for (const auto& c : cases) {
        EXPECT_EQ(medalFor(times, c.steps), c.medal) << c.steps;
    }
    EXPECT_EQ(medalTargetsText(times), "Bronze 60.0  Silver 50.0  Gold 40.0  Ace 35.0");
}

}  // namespace
}  // namespace quarn::trial
