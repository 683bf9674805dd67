// The records a track is played with: none while one of its tables is damaged or missing,
// and the record files (best time, ghost, segments) never lost to it: untouched, or set aside
// when the damaged table still reads, and whole again at their own names once the table is
// mended. Each case works in a temporary asset and data folder of its own.
#include "trial/track_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "trial/checkpoint_table.h"
#include "trial/checkpoints.h"
#include "trial/corridor.h"
#include "trial/ghost_file.h"
#include "trial/record_file.h"

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A won run of 30 steps whose clock ran from step 1: 30 steps kept.
RunRecord wonRun(uint32_t steps) {
    RunRecord run;
    run.poses.resize(steps + 1);
    run.actions.assign(steps, actionBit(Action::WalkForward));
    run.clockStartStep = 1;
    run.finishStep = steps;
    return run;
}

// How a table is damaged, as a careless copy or a hand edit leaves it.
enum class Damage { Missing, OneDigit, Garbage, Empty };

struct DamagedTable {
    const char* name;
    bool corridor;  // else the checkpoint table
    Damage damage;
};

void PrintTo(const DamagedTable& c, std::ostream* out) {
    *out << c.name;
}

const DamagedTable kDamagedTables[] = {
    {"checkpoints_missing", false, Damage::Missing},   {"checkpoints_one_digit", false, Damage::OneDigit},
    {"checkpoints_garbage", false, Damage::Garbage},   {"checkpoints_empty", false, Damage::Empty},
    {"corridor_missing", true, Damage::Missing},       {"corridor_one_digit", true, Damage::OneDigit},
    {"corridor_garbage", true, Damage::Garbage},       {"corridor_empty", true, Damage::Empty},
};

class TrackRecordsTest : public testing::TestWithParam<DamagedTable> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_track_records_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        level = folder + "/track1.dae";
        writeAll(level, "<COLLADA>the level's model</COLLADA>\n");
        CheckpointGate gate;
        gate.centre = glm::vec3(12.0f, 0.0f, -40.0f);
        gate.halfWidth = 4.0f;
        gate.bottom = -2.0f;
        gate.top = 6.0f;
        ASSERT_TRUE(writeCheckpointTable(checkpointTablePath(level), {gate, gate}));
        CorridorTable corridor;
        corridor.centreline = {{0.0f, 0.0f}, {13.0f, -80.0f}};
        corridor.halfWidth = 5.0f;
        corridor.margin = 1.0f;
        ASSERT_TRUE(writeCorridorTable(corridorTablePath(level), corridor));
        files.best = folder + "/data/best_time";
        files.ghost = folder + "/data/ghost_track1";
        files.segments = folder + "/data/best_time.segments";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The track as start-up opens it: the Scene reads its tables, then the records.
    TrackRecords start(std::string* lines) {
        testing::internal::CaptureStderr();
        const bool whole = Checkpoints::load(level).hasTable() && Corridor::load(level).hasTable();
        TrackRecords records = openTrackRecords(files, level, whole, 3);
        *lines = testing::internal::GetCapturedStderr();
        return records;
    }

    // Every record file by name, with its bytes.
    std::map<std::string, std::string> recordFiles() const {
        std::map<std::string, std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder + "/data")) {
            if (entry.path().filename().string()[0] != '.') {
                found[entry.path().filename().string()] = readAll(entry.path().string());
            }
        }
        return found;
    }

    std::string folder;
    std::string level;
    TrackRecordFiles files;
};

TEST_P(TrackRecordsTest, ADamagedTableTakesNoRecordAwayAndTheMendedTableHasThemAllBack) {
    const DamagedTable& c = GetParam();
    const std::string table = c.corridor ? corridorTablePath(level) : checkpointTablePath(level);
    const std::string whole = readAll(table);

    // A best of 30 steps with its ghost and segments, set on the whole track.
    std::string lines;
    {
        TrackRecords records = start(&lines);
        ASSERT_FALSE(records.bestTime.hasBest()) << lines;
        const RunRecord run = wonRun(30);
        ASSERT_TRUE(records.bestTime.record(30, &run, {10, 20}));
        ASSERT_TRUE(records.segmentBests.offer(0, 10));
    }
    const std::map<std::string, std::string> kept = recordFiles();
    ASSERT_EQ(kept.size(), 3u);
    ASSERT_FALSE(kept.at("ghost_track1").empty());

    switch (c.damage) {
        case Damage::Missing:
            fs::remove(table);
            break;
        case Damage::OneDigit: {
            // The first digit of the last line, one higher: the table still reads.
            std::string changed = whole;
            const size_t at = changed.find_first_of("0123456789", changed.rfind('\n', changed.size() - 2) + 1);
            changed[at] = changed[at] == '9' ? '8' : static_cast<char>(changed[at] + 1);
            writeAll(table, changed);
            break;
        }
        case Damage::Garbage:
            writeAll(table, std::string("\x89\x01garbage\xff\n\0tail", 17));
            break;
        case Damage::Empty:
            writeAll(table, "");
            break;
    }

    // Played on the damaged table: no best, and a win there takes nothing from the records.
    {
        TrackRecords records = start(&lines);
        EXPECT_FALSE(records.bestTime.hasBest()) << c.name;
        size_t namings = 0;
        for (size_t at = lines.find(table); at != std::string::npos; at = lines.find(table, at + 1)) {
            ++namings;
        }
        EXPECT_EQ(namings, 1u) << c.name << ": the table is named once\n" << lines;
        const RunRecord run = wonRun(20);
        records.bestTime.record(20, &run, {8, 14});
        records.segmentBests.offer(0, 8);
    }
    for (const auto& [name, bytes] : kept) {
        // In place, or set aside whole (a table that still reads is another track to the game).
        const bool inPlace = fs::exists(folder + "/data/" + name) && readAll(folder + "/data/" + name) == bytes;
        const bool setAside = readAll(folder + "/data/" + name + ".set-aside") == bytes;
        EXPECT_TRUE(inPlace || setAside) << c.name << ": " << name << " lost";
    }

    // Mended: the records are back at their own names, byte for byte, and the best stands.
    writeAll(table, whole);
    TrackRecords records = start(&lines);
    EXPECT_TRUE(records.bestTime.hasBest()) << c.name << "\n" << lines;
    EXPECT_EQ(records.bestTime.bestSteps(), 30u) << c.name;
    EXPECT_EQ(records.segmentBests.bests()[0], 10u) << c.name;
    EXPECT_EQ(records.ghostFile, files.ghost);
    for (const auto& [name, bytes] : kept) {
        EXPECT_TRUE(readAll(folder + "/data/" + name) == bytes) << c.name << ": " << name << " is not back whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TrackRecordsTest, testing::ValuesIn(kDamagedTables),
                         [](const testing::TestParamInfo<DamagedTable>& info) { return std::string(info.param.name); });

// A record file of the days before tables keeps its meaning: read as the best of whatever
// track is played, and written with the track's files from then on.
TEST(TrackRecordsFileTest, AnOlderBestTimeFileStaysValid) {
    char pattern[] = "/tmp/quarn_track_records_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string level = folder + "/track1.dae";
    writeAll(level, "model");
    const std::optional<TrackIdentity> identity = trackIdentity(level);
    ASSERT_TRUE(identity);
    for (const std::string& text : {std::string("24.250\n"), "24.250\ntrack " + identityText(identity->whole) + "\n"}) {
        fs::create_directories(folder + "/data");
        writeAll(folder + "/data/best_time", text);
        const TrackRecordFiles files{folder + "/data/best_time", folder + "/data/ghost_track1",
                                     folder + "/data/best_time.segments"};
        TrackRecords records = openTrackRecords(files, level, true, 1);
        EXPECT_TRUE(records.bestTime.hasBest()) << text;
        EXPECT_EQ(readAll(files.best), text);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace quarn::trial
