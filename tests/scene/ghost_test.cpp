// The ghost loading its track's best run: a missing file is no ghost yet, silently; a file
// of another track is named in one line, set aside, and the game plays on without a ghost;
// so does one that is not the run of the best time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scene/ghost.h"
#include "trial/ghost_file.h"

namespace quarn::scene {
namespace {

// One step from the start, walking onto the finish.
trial::RunRecord oneStepRun() {
    trial::RunRecord run;
    run.poses.resize(2);
    run.actions = {actionBit(Action::WalkForward)};
    run.finishStep = 1;
    run.clockStartStep = 1;
    return run;
}

TEST(GhostTest, ALoadingGhostNamesTheFileAndWhatIsWrong) {
    char pattern[] = "/tmp/quarn_ghost_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string file = folder + "/ghost_track1";
    const std::string trackFile = folder + "/track1.dae";
    std::ofstream(trackFile) << "a track";
    const auto writeBytes = [&](const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };

    Ghost ghost;
    testing::internal::CaptureStderr();
    ghost.load(file, trackFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ghost.present());

    writeBytes(trial::encodeGhost(oneStepRun(), 0x1234abcd5678ef90ull));  // another track's identity
    testing::internal::CaptureStderr();
    ghost.load(file, trackFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ghost: " + file + ": recorded on another track; kept as " + file + ".set-aside, no ghost\n");
    EXPECT_FALSE(ghost.present());
    EXPECT_TRUE(std::filesystem::exists(file + ".set-aside"));

    writeBytes(trial::encodeGhost(oneStepRun(), trial::trackIdentity(trackFile)->whole));
    testing::internal::CaptureStderr();
    ghost.load(file, trackFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ghost.present());

    // Beside a best time it did not keep, it is not raced.
    testing::internal::CaptureStderr();
    ghost.load(file, trackFile, 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ghost: " + file + ": not the run of the best time (it kept 1 steps, the best 2); no ghost\n");
    EXPECT_FALSE(ghost.present());

    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quarn::scene
