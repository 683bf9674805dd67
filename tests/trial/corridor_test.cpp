// The corridor table on disk (written, read back, refused when damaged with one line naming
// it) and the rule a record run keeps to: a run that cuts a bend passes every gate in order,
// yet leaves the corridor and is a record run no more from that step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "trial/checkpoints.h"
#include "trial/corridor.h"
#include "trial/record_run.h"

namespace quarn {
namespace {

using glm::vec2;
using glm::vec3;

// An L: 40 m north (-z), then 40 m east (+x); 3.5 m of snow either side and 4 m of margin.
trial::CorridorTable bend() {
    trial::CorridorTable table;
    for (int i = 0; i <= 40; ++i) {
        table.centreline.emplace_back(0.0f, -static_cast<float>(i));
    }
    for (int i = 1; i <= 40; ++i) {
        table.centreline.emplace_back(static_cast<float>(i), -40.0f);
    }
    table.halfWidth = 3.5f;
    table.margin = 4.0f;
    return table;
}

class CorridorTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_corridor_XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/track1.corridor";
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
    std::string path;
};

TEST_F(CorridorTableTest, AWrittenTableReadsBackAndADamagedOneIsOneLine) {
    EXPECT_EQ(trial::corridorTablePath("Model/SnowTerrain/track1.dae"), "Model/SnowTerrain/track1.corridor");
    ASSERT_TRUE(trial::writeCorridorTable(path, bend()));
    std::string error;
    const trial::CorridorTable read = trial::readCorridorTable(path, &error);
    ASSERT_EQ(read.centreline.size(), bend().centreline.size()) << error;
    EXPECT_EQ(read.centreline.back(), bend().centreline.back());
    EXPECT_EQ(read.halfWidth, 3.5f);
    EXPECT_EQ(read.margin, 4.0f);

    const std::string good = trial::formatCorridorTable(bend());
    const struct {
        const char* name;
        std::string text;
        const char* what;
    } damaged[] = {
        {"another magic", "QUARN corridor 2" + good.substr(good.find('\n')), "not a corridor table of this version"},
        {"no width", "QUARN corridor 1\n", "no width"},
        {"a width of nothing", "QUARN corridor 1\nhalfWidth 0 margin 4\npoints 2\n0 0\n0 1\n", "bad width"},
        {"a margin below nothing", "QUARN corridor 1\nhalfWidth 3 margin -1\npoints 2\n0 0\n0 1\n", "bad width"},
        {"one point", "QUARN corridor 1\nhalfWidth 3 margin 4\npoints 1\n0 0\n", "bad point count"},
        {"fewer points than declared", "QUARN corridor 1\nhalfWidth 3 margin 4\npoints 3\n0 0\n0 1\n",
         "holds fewer points than it declares"},
        {"a point not a number", "QUARN corridor 1\nhalfWidth 3 margin 4\npoints 2\n0 0\nnan 1\n", "point 2 is damaged"},
        {"more than declared", good + "1 1\n", "holds more than it declares"},
    };
    for (const auto& d : damaged) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.text;
        const trial::CorridorTable table = trial::readCorridorTable(path, &error);
        EXPECT_TRUE(table.centreline.empty()) << d.name;
        EXPECT_EQ(error, "Corridor table " + path + ": " + d.what + "; records are not kept for this track") << d.name;
    }
    std::filesystem::remove(path);
    trial::readCorridorTable(path, &error);
    EXPECT_EQ(error, "Corridor table " + path + ": missing; records are not kept for this track");
}

// Gates across each leg, wide and high enough for a jump: a flight straight from the first
// leg to the second passes both, in order, but cuts the bend, far off the centreline; the
// corridor ends the record run at the first step outside it, and only there.
TEST(CorridorTest, ACutBendPassesEveryGateButLeavesTheCorridor) {
    trial::CheckpointGate north;
    north.centre = vec3(0.0f, 0.0f, -20.0f);
    north.forward = vec3(0.0f, 0.0f, -1.0f);
    north.halfWidth = 6.5f;
    north.bottom = -3.0f;
    north.top = 10.0f;
    trial::CheckpointGate east = north;
    east.centre = vec3(20.0f, 0.0f, -40.0f);
    east.forward = vec3(1.0f, 0.0f, 0.0f);
    const trial::Corridor corridor(bend());

    struct Path {
        const char* name;
        vec3 from;
        vec3 bendAt;  // the path runs from, to bendAt, to the end of the second leg
        bool staysInside;
    };
    const Path paths[] = {
        {"along the track", vec3(0.0f, 1.35f, 0.0f), vec3(0.0f, 1.35f, -40.0f), true},
        {"across the bend", vec3(0.0f, 1.35f, 0.0f), vec3(9.0f, 5.0f, -31.0f), false},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        trial::Checkpoints gates({north, east});
        trial::RecordRun run;
        run.start();
        const vec3 end(40.0f, 1.35f, -40.0f);
        vec3 at = path.from;
        bool everOutside = false;
        // Steps of 10 cm: a hero's step at walking speed is 17 cm.
        for (const auto& [from, to] : {std::pair{path.from, path.bendAt}, std::pair{path.bendAt, end}}) {
            const int steps = static_cast<int>(glm::length(to - from) / 0.1f);
            for (int i = 1; i <= steps; ++i) {
                const vec3 next = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
                gates.step(at, next);
                run.step(corridor, next);
                at = next;
                const bool outside = corridor.distance(at) > 7.5f;
                everOutside = everOutside || outside;
                ASSERT_EQ(run.isRecord(), !everOutside) << "at " << at.x << ", " << at.z;
            }
        }
        EXPECT_TRUE(gates.allPassed());
        EXPECT_EQ(run.isRecord(), path.staysInside);
        EXPECT_EQ(run.reason(), path.staysInside ? "" : "Off the track: not a record");
    }
    // A lost run stays lost whatever follows, and says it was lost first.
    trial::RecordRun run;
    run.lose();
    run.step(corridor, vec3(100.0f, 0.0f, 100.0f));
    EXPECT_EQ(run.reason(), "Not a record: the run was lost");
    run.start();
    EXPECT_TRUE(run.isRecord());
}

}  // namespace
}  // namespace quarn
