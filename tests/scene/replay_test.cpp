// Runs that must repeat exactly: the same actions per step give the same world, bit for bit,
// from a fresh start and after any number of new runs. Scripted keys, one step a frame.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "physics/actor.h"
#include "scene/plome.h"
#include "tests/support/scene_fixture.h"

namespace quarn {
namespace {

// The falling box and the crate after one step, as raw floats.
struct BodyPoses {
    physics::Transform box;
    physics::Transform crate;
};

bool sameBits(const std::vector<BodyPoses>& a, const std::vector<BodyPoses>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(BodyPoses)) == 0;
}

class ReplayTest : public test::SceneTest {
protected:
    physics::RigidDynamic* crateActor() const {
        return static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get())->dynamicActor;
    }

    // Four seconds from the start: walk, turn while walking, a jump, then stand while the
    // box and the crate settle. Each frame runs exactly one step.
    std::vector<BodyPoses> playScript() {
        std::vector<BodyPoses> poses;
        for (int i = 0; i < 240; ++i) {
            keys.releaseAll();
            if (i < 100) {
                keys.press(GLFW_KEY_UP);
            }
            if (i >= 60 && i < 90) {
                keys.press(GLFW_KEY_LEFT);
            }
            if (i >= 90 && i < 100) {
                keys.press(GLFW_KEY_SPACE);
            }
            glUseProgram(mainShader->program);
            EXPECT_EQ(level->advance(scene::kStepTime), 1);
            poses.push_back({level->cube->actor->getGlobalPose(), crateActor()->getGlobalPose()});
        }
        keys.releaseAll();
        return poses;
    }
};

TEST_F(ReplayTest, NewRunsRepeatTheFreshStartBitForBit) {
    const std::vector<BodyPoses> fresh = playScript();
    // The box has landed and the crate has settled: both had contacts to carry over.
    ASSERT_LT(fresh.back().box.p.y, fresh.front().box.p.y - 5.0f);
    for (int run = 1; run <= 3; ++run) {
        level->startNewRun();
        const std::vector<BodyPoses> again = playScript();
        EXPECT_TRUE(sameBits(fresh, again))
            << "new run " << run << ": crate ends at (" << again.back().crate.p.x << ", " << again.back().crate.p.y
            << ", " << again.back().crate.p.z << "), fresh at (" << fresh.back().crate.p.x << ", "
            << fresh.back().crate.p.y << ", " << fresh.back().crate.p.z << ")";
    }
}

}  // namespace
}  // namespace quarn
