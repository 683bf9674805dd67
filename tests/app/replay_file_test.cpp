// `--replay FILE` before any window: its place among the arguments, the file found from the
// folder the player started in, and a file whose text would break the one result line.
#include "app/replay.h"

#include "app/ghost_race.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "trial/ghost_file.h"
#include "trial/tracks.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;

TEST(ReplayArgumentsTest, ReplayIsRefusedWithTrackInAnySpellingAndWhenGivenTwice) {
    const std::string withTrack = "Replay: --replay plays the track it was recorded on; it cannot be given --track";
    struct ArgumentCase {
        std::vector<const char*> argv;
        std::string error;
    };
    const ArgumentCase cases[] = {
        {{"quarn", "--replay", "run", "--track", "2"}, withTrack},
        {{"quarn", "--replay", "run", "--track=2"}, withTrack},
        {{"quarn", "--track=3", "--replay", "run"}, withTrack},
        {{"quarn", "--replay", "run", "--replay", "other"}, "Replay: --replay is given twice"},
        {{"quarn", "--replay"}, "Replay: --replay needs a file"},
        {{"quarn", "800", "--replay", "run", "600"}, ""},
        {{"quarn", "--track=3", "800"}, ""},
    };
    for (const ArgumentCase& c : cases) {
        const ReplayArguments taken = takeReplayArguments(static_cast<int>(c.argv.size()), c.argv.data());
        std::string line;
        for (const char* arg : c.argv) {
            line += std::string(arg) + " ";
        }
        EXPECT_EQ(taken.error, c.error) << line;
    }
    const char* argv[] = {"quarn", "800", "--replay", "run", "600"};
    const ReplayArguments taken = takeReplayArguments(5, argv);
    EXPECT_EQ(taken.file, "run");
    EXPECT_EQ(taken.rest, (std::vector<const char*>{argv[0], argv[1], argv[4]}));
}

// `--ghost FILE` races on its own track: refused with --track in any spelling, with --replay,
// twice or without its file; the other arguments pass on in order.
TEST(GhostArgumentsTest, GhostIsRefusedWithTrackOrReplayAndWhenGivenTwice) {
    const std::string withTrack = "Ghost: --ghost races on the track it was recorded on; it cannot be given --track";
    struct ArgumentCase {
        std::vector<const char*> argv;
        std::string error;
        std::vector<std::string> rest;
    };
    const ArgumentCase cases[] = {
        {{"quarn", "--ghost", "run", "--track", "2"}, withTrack, {}},
        {{"quarn", "--track=3", "--ghost", "run"}, withTrack, {}},
        {{"quarn", "--ghost", "run", "--replay", "other"}, "Ghost: --ghost and --replay cannot be given together", {}},
        {{"quarn", "--ghost", "run", "--ghost", "other"}, "Ghost: --ghost is given twice", {}},
        {{"quarn", "--ghost"}, "Ghost: --ghost needs a file", {}},
        {{"quarn", "800", "--ghost", "run", "600"}, "", {"quarn", "800", "600"}},
        {{"quarn", "--replay", "run"}, "", {"quarn", "--replay", "run"}},
    };
    for (const ArgumentCase& c : cases) {
        const GhostArguments taken = takeGhostArguments(static_cast<int>(c.argv.size()), c.argv.data());
        std::string line;
        for (const char* arg : c.argv) {
            line += std::string(arg) + " ";
        }
        EXPECT_EQ(taken.error, c.error) << line;
        if (c.error.empty()) {
            EXPECT_EQ(std::vector<std::string>(taken.rest.begin(), taken.rest.end()), c.rest) << line;
        }
    }
}

class ReplayFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The tracks' level files are named relative to the asset folder.
        const char* assets = std::getenv("QUARN_ASSET_DIR");
        ASSERT_NE(assets, nullptr);
        ASSERT_EQ(chdir(assets), 0);
        char pattern[] = "/tmp/quarn_replay_XXXXXX";
        folder = mkdtemp(pattern);
        const std::optional<trial::TrackIdentity> track = trial::trackIdentity(trial::tracks().front().levelFile);
        ASSERT_TRUE(track);
        identity = track->whole;
        ASSERT_NE(identity, 0u);
    }
    void TearDown() override {
        unsetenv("QUARN_START_DIR");
        fs::remove_all(folder);
    }

    // A short won run's file on track 1, with the game version field set to version.
    std::string ghostBytes(const std::string& version) const {
        trial::RunRecord record;
        record.poses.resize(3);
        record.actions.resize(2);
        record.finishStep = 2;
        record.clockStartStep = 1;
        std::string bytes = trial::encodeGhost(record, identity);
        // The version field: 16 bytes from offset 12, zero-padded; then a new checksum, as a
        // hostile file would carry.
        std::string field = version;
        field.resize(16, '\0');
        bytes.replace(12, 16, field);
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i + 8 < bytes.size(); ++i) {
            hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        }
        for (int i = 0; i < 8; ++i) {
            bytes[bytes.size() - 8 + static_cast<size_t>(i)] = static_cast<char>(hash >> (8 * i));
        }
        return bytes;
    }

    void write(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string folder;
    uint64_t identity = 0;
};

// The launcher starts the game in its data folder and names the player's folder: a relative
// file is found there, an absolute one as it is.
TEST_F(ReplayFileTest, ARelativeFileIsFoundFromTheFolderThePlayerStartedIn) {
    write(folder + "/won_run", ghostBytes("0.1.0"));
    setenv("QUARN_START_DIR", folder.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadReplay("won_run"), 1);
    EXPECT_EQ(loadReplay(folder + "/won_run"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    unsetenv("QUARN_START_DIR");
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadReplay("won_run"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Replay: won_run: no such file\n");
}

// The version and the file's name go into one line: a newline or an escape sequence in
// either must not split it or reach the terminal.
TEST_F(ReplayFileTest, TextThatIsNotPrintableNeverReachesTheLine) {
    write(folder + "/escape", ghostBytes("1.0\n\x1b[2J"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadReplay(folder + "/escape"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Replay: " + folder + "/escape: damaged: the game version is not printable text\n");

    const std::string named = folder + "/run\n\x1b[2J";
    write(named, "not a ghost");
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadReplay(named), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Replay: " + folder + "/run\\x0a\\x1b[2J: truncated: 11 bytes, shorter than the header\n");
}

}  // namespace
}  // namespace quarn
