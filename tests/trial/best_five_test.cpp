// The best five on disk through the best time's own decision, in a temporary data folder:
// wins fill it in order with their date and medal, a slower one stays out, a new launch reads
// it back, and a damaged table is one line and a fresh start.
#include "trial/best_five.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "trial/best_time.h"
#include "trial/record_writer.h"

namespace quarn::trial {
namespace {

constexpr uint64_t kTrack = 0x1234abcd5678ef90ull;
// Steps: bronze at 20 s, silver at 16.7 s, gold at 15 s, ace at 13.3 s.
const MedalTimes kMedals{1200, 1000, 900, 800};

class BestFiveTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_five_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        bestFile = folder + "/best_time_track2";
        table = bestFivePath(bestFile, 2);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The best time and its table as start-up reads them, with what they said.
    BestTime launch(std::string* errors) {
        testing::internal::CaptureStderr();
        BestTime best(bestFile, kTrack, std::string(), true);
        best.keepBestFive(BestFive(table, kTrack, kMedals, true));
        *errors = testing::internal::GetCapturedStderr();
        return best;
    }
    std::string tableText() const {
        std::ifstream in(table, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string folder;
    std::string bestFile;
    std::string table;
};

std::vector<uint32_t> timesOf(const BestFive& five) {
    std::vector<uint32_t> times;
    for (const FiveEntry& entry : five.entries()) {
        times.push_back(entry.steps);
    }
    return times;
}

// In step with the game (the records written as they are decided) and behind it (on the
// record writer's thread, the card's place decided in memory at once): the same table.
TEST_F(BestFiveTest, FiveWinsFillTheTableInOrderAndASlowerSixthIsNotInIt) {
    EXPECT_EQ(bestFivePath("/home/u/.local/share/quarn/best_time", 1), "/home/u/.local/share/quarn/best_five_track1");
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind the game" : "written in step with the game");
        std::error_code ignored;
        std::filesystem::remove(bestFile, ignored);
        std::filesystem::remove(table, ignored);
        RecordWriter writer;
        std::string errors;
        BestTime best = launch(&errors);
        if (behind) {
            best.writeWith(&writer);
        }
        EXPECT_EQ(errors, "");  // no table yet is no fault
        struct Win {
            uint32_t steps;
            uint32_t place;
            std::vector<uint32_t> table;
        };
        const Win wins[] = {
            {900, 1, {900}},
            {1000, 2, {900, 1000}},
            {800, 1, {800, 900, 1000}},
            {1100, 4, {800, 900, 1000, 1100}},
            {950, 3, {800, 900, 950, 1000, 1100}},
            {1150, 0, {800, 900, 950, 1000, 1100}},  // slower than all five: left out
            {1000, 5, {800, 900, 950, 1000, 1000}},  // a tie goes after the older win
            {850, 2, {800, 850, 900, 950, 1000}},
        };
        for (const Win& win : wins) {
            const std::string before = tableText();
            best.record(win.steps);
            ASSERT_TRUE(writer.finish(std::chrono::seconds(10)));
            best.takeOutcomes();
            ASSERT_NE(best.bestFive(), nullptr);
            EXPECT_EQ(best.bestFive()->place(), win.place) << win.steps;
            EXPECT_EQ(timesOf(*best.bestFive()), win.table) << win.steps;
            if (win.place == 0) {
                EXPECT_EQ(tableText(), before) << "a win left out rewrote the table";
            }
        }
        EXPECT_EQ(best.bestSteps(), 800u);

        // A new launch reads the same table, each win with its day and its medal.
        BestTime again = launch(&errors);
        EXPECT_EQ(errors, "");
        ASSERT_NE(again.bestFive(), nullptr);
        const std::vector<FiveEntry> expected = {{800, todayText(), "Ace"},    {850, todayText(), "Gold"},
                                                 {900, todayText(), "Gold"},   {950, todayText(), "Silver"},
                                                 {1000, todayText(), "Silver"}};
        EXPECT_EQ(again.bestFive()->entries(), expected);
        EXPECT_EQ(tableText().rfind("track 1234abcd5678ef90\n800 ", 0), 0u) << tableText();
    }

    // The card's words for a place.
    EXPECT_EQ(placeText(1), "1st of your best five");
    EXPECT_EQ(placeText(3), "3rd of your best five");
    EXPECT_EQ(placeText(0), "");
    EXPECT_EQ(placeText(6), "");
}

TEST_F(BestFiveTest, ADamagedTableIsOneLineAndAFreshStart) {
    const std::string track = "track 1234abcd5678ef90\n";
    const char* const damaged[] = {
        "nonsense",
        "track 1234abcd5678ef91\n900 2026-12-18 Gold\n",  // another track's
        "900 2026-12-18 Gold\n",                           // no track line
        "track 1234abcd5678ef90\n900 2026-12-18 Gold\n800 2026-12-18 Ace\n",  // not rising
        "track 1234abcd5678ef90\n900 2026-12-18 Platinum\n",
        "track 1234abcd5678ef90\n900 18.12.2026 Gold\n",
        "track 1234abcd5678ef90\n0 2026-12-18 -\n",
        "track 1234abcd5678ef90\n-900 2026-12-18 -\n",
        "track 1234abcd5678ef90\n900 2026-12-18 Gold extra\n",
        "track 1234abcd5678ef90\n1 2026-12-18 -\n2 2026-12-18 -\n3 2026-12-18 -\n4 2026-12-18 -\n"
        "5 2026-12-18 -\n6 2026-12-18 -\n",  // six wins
    };
    for (const char* text : damaged) {
        std::ofstream(table, std::ios::binary | std::ios::trunc) << text;
        std::string errors;
        BestTime best = launch(&errors);
        EXPECT_EQ(errors, "Best five: " + table + " is damaged or of another track; starting a fresh table\n")
            << text;
        ASSERT_NE(best.bestFive(), nullptr);
        EXPECT_TRUE(best.bestFive()->entries().empty()) << text;
        // The next win starts the table afresh, the damage gone.
        std::filesystem::remove(bestFile);
        best.record(1100);
        EXPECT_EQ(tableText(), track + "1100 " + todayText() + " Bronze\n") << text;
    }
}

// A table written by another copy of the game since this one read it is kept: the decision
// is made on the table on disk.
TEST_F(BestFiveTest, AnotherCopysWinsInTheTableStay) {
    std::string errors;
    BestTime mine = launch(&errors);
    BestTime theirs = launch(&errors);
    theirs.record(900);
    mine.record(1000);
    EXPECT_EQ(mine.bestFive()->place(), 2u);
    EXPECT_EQ(timesOf(*mine.bestFive()), (std::vector<uint32_t>{900, 1000}));
    EXPECT_EQ(mine.bestSteps(), 900u);
}

}  // namespace
}  // namespace quarn::trial
