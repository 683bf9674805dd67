// Every track is won by the autopilot, steering by that track's own layout, at 60, 10 and 3
// frames a second and on a jittery clock, without touching a rock or falling, in its gold
// time at least: one table of track x frame time. Each case builds the track's Scene from its
// generated file, as the game does for --track N.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/frame_pacer.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"
#include "trial/tracks.h"

namespace quarn {
namespace {

constexpr uint32_t kJitterSeed = 20261215;

// Frame times, seconds: the shortest and the longest a frame may take (equal: fixed).
struct RunCase {
    int track;
    double shortest;
    double longest;
};

std::vector<RunCase> runCases() {
    const double frameTimes[][2] = {
        {1.0 / 60.0, 1.0 / 60.0}, {1.0 / 10.0, 1.0 / 10.0}, {1.0 / 3.0, 1.0 / 3.0}, {1.0 / 1000.0, 1.0 / 3.0}};
    std::vector<RunCase> cases;
    for (const trial::Track& track : trial::tracks()) {
        for (const auto& times : frameTimes) {
            cases.push_back({track.number, times[0], times[1]});
        }
    }
    return cases;
}

void PrintTo(const RunCase& run, std::ostream* os) {
    *os << "track " << run.track << ", " << run.shortest << ".." << run.longest << " s";
}

test::FramePacer pacerFor(const RunCase& run) { return test::FramePacer(run.shortest, run.longest, kJitterSeed); }

std::string runCaseName(const ::testing::TestParamInfo<RunCase>& info) {
    return "track" + std::to_string(info.param.track) + "_" + pacerFor(info.param).name();
}

class TrackRunTest : public test::SceneTest, public ::testing::WithParamInterface<RunCase> {
protected:
    TrackRunTest() { trackNumber = GetParam().track; }
};

TEST_P(TrackRunTest, AutopilotWinsWithoutTouchingARock) {
    const levelgen::LevelLayout& layout = levelgen::levelLayout(trackNumber);
    // The level built is this track's: every track starts at the same spot, but each one's
    // crate stands at its own finish.
    const vec3 finish = level->objects[scene::kFinishIndex]->getPosition();
    ASSERT_NEAR(finish.x, layout.crate.x, 0.01f);
    ASSERT_NEAR(finish.z, layout.crate.z, 0.01f);

    test::FramePacer pacer = pacerFor(GetParam());
    test::Autopilot pilot(layout, keys);
    // Seconds; a clean run of the longest track takes well under half of it.
    const double timeLimit = 120.0;
    double played = 0.0;
    // Metres from the centreline the hero strayed at worst: what the corridor's margin was
    // measured from.
    float widest = 0.0f;
    const auto eachStep = [&] { widest = std::max(widest, level->run.corridor().distance(level->player->getPosition())); };
    while (played < timeLimit && !level->gameWon && !level->gameOver) {
        const double frameTime = pacer.next();
        const vec3 crate = level->objects[scene::kFinishIndex]->getPosition();
        pilot.steer(level->player->getPosition(), level->player->getOrientation(), crate,
                    static_cast<float>(frameTime));
        glUseProgram(mainShader->program);
        level->advance(frameTime, eachStep);
        played += frameTime;
    }
    const vec3 hero = level->player->getPosition();
    std::printf("track %d at %s: %s after %.2f s (run timer %.2f s) at (%.2f, %.2f, %.2f), %.2f m off the centreline "
                "at worst\n",
                trackNumber, pacer.name().c_str(), level->gameWon ? "won" : "not won", played, level->run.clock().seconds(),
                hero.x, hero.y, hero.z, static_cast<double>(widest));
    EXPECT_FALSE(level->gameOver) << "touched a rock or fell: " << level->run.note();
    EXPECT_TRUE(level->gameWon);
    // Along the whole track, through every one of its gates.
    EXPECT_TRUE(level->run.checkpoints().hasTable());
    EXPECT_TRUE(level->run.checkpoints().allPassed())
        << level->run.checkpoints().passed() << " of " << level->run.checkpoints().table().size() << " gates";
    // Inside the corridor all the way: still a record run, and a record.
    EXPECT_TRUE(level->run.corridor().hasTable());
    EXPECT_TRUE(level->run.record().isRecord()) << level->run.record().reason();
    EXPECT_TRUE(level->run.newBest());
    // Every track's gold is within the autopilot's reach at every frame rate.
    const trial::Track* track = trial::findTrack(trackNumber);
    ASSERT_NE(track, nullptr);
    EXPECT_GE(trial::medalFor(track->medals, level->run.clock().steps()), trial::Medal::Gold)
        << level->run.clock().steps() << " steps against gold at " << track->medals.gold;
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackRunTest, ::testing::ValuesIn(runCases()), runCaseName);

}  // namespace
}  // namespace quarn
