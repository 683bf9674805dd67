// The checkpoint table on disk (written, read back, and refused when damaged, with one line
// each) and the rule that counts a gate only when a step crosses it forwards, inside it,
// and in order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "trial/checkpoints.h"

namespace quarn {
namespace {

using trial::CheckpointGate;
using glm::vec3;

// Each test gets a fresh folder from mkdtemp, and TearDown removes it with everything in it.
// write() always uses the same file name, so each call replaces the text of the case before.
class CheckpointTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_gates_XXXXXX";
        // mkdtemp fills in the XXXXXX inside the local array and returns a pointer into it; the
        // string copies it before the array goes out of scope.
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(folder, ignored);
    }
    std::string write(const std::string& text) {
        const std::string path = folder + "/track.checkpoints";
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is returned and read.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string folder;
};

// Two gates 20 m apart on a track running along -z, 3 m either side, up to 6 m.
std::vector<CheckpointGate> twoGates() {
    // The centre's y is 0, so the opening spans x from -3 to 3 and y from -2 to 6 on the plane z =
    // -10.
    CheckpointGate first;
    first.centre = vec3(0.0f, 0.0f, -10.0f);
    first.forward = vec3(0.0f, 0.0f, -1.0f);
    first.halfWidth = 3.0f;
    first.bottom = -2.0f;
    first.top = 6.0f;
    // The second gate is a copy of the first, so it shares the way, width and heights and moves
    // only 20 m further along -z.
    CheckpointGate second = first;
    second.centre = vec3(0.0f, 0.0f, -30.0f);
    return {first, second};
}

TEST_F(CheckpointTableTest, WrittenTablesReadBackAndTheLevelNamesItsTable) {
    const std::string path = folder + "/track.checkpoints";
    ASSERT_TRUE(trial::writeCheckpointTable(path, twoGates()));
    std::string error;
    const std::vector<CheckpointGate> gates = trial::readCheckpointTable(path, &error);
    ASSERT_EQ(gates.size(), 2u) << error;
    EXPECT_EQ(gates[1].centre, twoGates()[1].centre);
    EXPECT_EQ(gates[1].forward, twoGates()[1].forward);
    EXPECT_EQ(gates[0].top, 6.0f);
    // Only the extension changes, from .dae to .checkpoints, and the folder is kept.
    EXPECT_EQ(trial::checkpointTablePath("Model/SnowTerrain/track1.dae"), "Model/SnowTerrain/track1.checkpoints");
}

TEST_F(CheckpointTableTest, ADamagedOrMissingTableIsOneLineAndNoGates) {
    const std::string good = trial::formatCheckpointTable(twoGates());
    // These are the text after the "gates" count line: both gate lines of a valid table. Declaring
    // 3 leaves the table one gate short, and declaring 1 makes the second line one too many.
    const std::string firstGate = good.substr(good.find('\n', good.find("gates")) + 1);
    struct DamagedCase {
        const char* name;
        std::string text;
        const char* says;
    };
    // The phrases are checked as substrings, so each message may add more words around them.
    const DamagedCase cases[] = {
        {"empty", "", "not a checkpoint table"},
        {"other version", "QUARN checkpoints 2\ngates 1\n0 0 0 0 -1 3 -2 6\n", "not a checkpoint table"},
        {"no count", "QUARN checkpoints 1\n", "no gate count"},
        {"zero gates", "QUARN checkpoints 1\ngates 0\n", "bad gate count"},
        {"a huge count", "QUARN checkpoints 1\ngates 4000000000\n0 0 0 0 -1 3 -2 6\n", "bad gate count"},
        {"fewer than declared", "QUARN checkpoints 1\ngates 3\n" + firstGate, "fewer gates"},
        {"more than declared", "QUARN checkpoints 1\ngates 1\n" + firstGate, "more than it declares"},
        {"a short line", "QUARN checkpoints 1\ngates 1\n0 0 0 0 -1 3 -2\n", "gate 1 is damaged"},
        {"a word for a number", "QUARN checkpoints 1\ngates 1\n0 0 x 0 -1 3 -2 6\n", "gate 1 is damaged"},
        {"not a number", "QUARN checkpoints 1\ngates 1\n0 0 0 0 -1 3 -2 nan\n", "gate 1 is damaged"},
        {"a slanted way", "QUARN checkpoints 1\ngates 1\n0 0 0 0.5 -0.5 3 -2 6\n", "gate 1 is damaged"},
        {"no width", "QUARN checkpoints 1\ngates 1\n0 0 0 0 -1 0 -2 6\n", "gate 1 is damaged"},
        {"top under bottom", "QUARN checkpoints 1\ngates 1\n0 0 0 0 -1 3 6 -2\n", "gate 1 is damaged"},
        {"too large", "QUARN checkpoints 1\ngates 1\n" + std::string(70000, ' '), "too large"},
    };
    for (const DamagedCase& damaged : cases) {
        const std::string path = write(damaged.text);
        std::string error;
        EXPECT_TRUE(trial::readCheckpointTable(path, &error).empty()) << damaged.name;
        // Each message must name the file, contain the expected phrase and stay on one line.
        EXPECT_NE(error.find(path), std::string::npos) << damaged.name << ": " << error;
        EXPECT_NE(error.find(damaged.says), std::string::npos) << damaged.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << damaged.name;
    }

    // Missing, a folder, a FIFO nobody writes to (never waited on): the same, one line each.
    const std::string fifo = folder + "/fifo.checkpoints";
    // A blocking open of a FIFO waits for a writer, so the reader has to refuse it before reading
    // or this loop would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder + "/missing.checkpoints", folder, fifo}) {
        std::string error;
        EXPECT_TRUE(trial::readCheckpointTable(path, &error).empty()) << path;
        EXPECT_NE(error.find("records are not kept"), std::string::npos) << error;
    }

    // Loaded for a level, a missing table prints its one line and keeps no gates.
    testing::internal::CaptureStderr();
    // Checkpoints::load derives the table's path from the level's path and reports the failure on
    // stderr.
    const trial::Checkpoints none = trial::Checkpoints::load(folder + "/nothing.dae");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(none.hasTable());
    EXPECT_FALSE(none.allPassed());
    EXPECT_NE(said.find(folder + "/nothing.checkpoints"), std::string::npos) << said;
    // Exactly one line: the only newline is the last character.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(CheckpointsTest, AGateCountsWhenCrossedForwardsInsideItAndInOrder) {
    struct Move {
        vec3 from;
        vec3 to;
        size_t passedAfter;
    };
    struct RuleCase {
        const char* name;
        std::vector<Move> moves;
    };
    // "a slanted step in at the edge" goes from x = -2.5 to -3.5 while z goes from -9 to -11, so
    // it meets z = -10 at x = -3.0, exactly on the half-width, and still counts. "ending on its
    // plane" counts with the end point at z = -10 itself. In "the second first" the second gate is
    // ignored until the first is passed.
    const RuleCase cases[] = {
        {"straight through both", {{{0, 1, -9}, {0, 1, -11}, 1}, {{0, 1, -29}, {0, 1, -31}, 2}}},
        {"beside the first", {{{4, 1, -9}, {4, 1, -11}, 0}}},
        {"over the first", {{{0, 7, -9}, {0, 7, -11}, 0}}},
        {"through it backwards", {{{0, 1, -11}, {0, 1, -9}, 0}}},
        {"the second first", {{{0, 1, -29}, {0, 1, -31}, 0}, {{0, 1, -9}, {0, 1, -11}, 1}}},
        {"ending on its plane", {{{0, 1, -9}, {0, 1, -10}, 1}}},
        {"a slanted step in at the edge", {{{-2.5f, 1, -9}, {-3.5f, 1, -11}, 1}}},
    };
    for (const RuleCase& rule : cases) {
        // A fresh table for each case, so no passes carry over between cases.
        trial::Checkpoints gates(twoGates());
        for (const Move& move : rule.moves) {
            gates.step(move.from, move.to);
            EXPECT_EQ(gates.passed(), move.passedAfter) << rule.name;
        }
    }
    trial::Checkpoints gates(twoGates());
    gates.step(vec3(0, 1, -9), vec3(0, 1, -11));
    gates.step(vec3(0, 1, -29), vec3(0, 1, -31));
    EXPECT_TRUE(gates.allPassed());
    // reset() clears every pass, so the same gates can be used for a new run.
    gates.reset();
    EXPECT_FALSE(gates.allPassed());
    EXPECT_EQ(gates.passed(), 0u);
}

}  // namespace
}  // namespace quarn
