// The level as the Scene builds it from the generated files.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/keys.h"
#include "app/shell.h"
#include "gfx/model.h"
#include "tests/support/scene_fixture.h"

namespace quarn {
namespace {

using test::SceneTest;

// Checks how many entries each list holds and that the named members point into objects at fixed
// indices, so any change to the build order shifts these expectations.
TEST_F(SceneTest, BuildsEveryListInItsFixedOrder) {
    EXPECT_EQ(level->objects.size(), 20u);
    EXPECT_EQ(level->arrows.size(), 4u);
    EXPECT_EQ(level->textures.size(), 10u);
    EXPECT_EQ(level->crashFrames.size(), 14u);
    EXPECT_EQ(level->waterFrames.size(), 16u);
    EXPECT_GE(level->lights.size(), 1u);
    // Fixed slots: 0 player, 1 ground, 2 finish line, 3 to 14 rocks (checked below), 16 water, 17
    // crate, 18 monitor, 19 fence.
    EXPECT_EQ(level->player, level->objects[0].get());
    EXPECT_EQ(level->ground, level->objects[1].get());
    EXPECT_EQ(level->finishLine, level->objects[2].get());
    EXPECT_EQ(level->water, level->objects[16].get());
    EXPECT_EQ(level->monitor, level->objects[18].get());
    EXPECT_EQ(level->fence, level->objects[19].get());
    // Slot 17 is the crate, which is not the cube member; the cast lets both pointers be compared
    // as SceneObject pointers.
    EXPECT_NE(level->objects[17].get(), static_cast<scene::SceneObject*>(level->cube.get()));
    EXPECT_EQ(level->rockActors.size(), 12u);
    for (const auto& frame : level->waterFrames) {
        EXPECT_TRUE(frame->repeat);
    }
    for (const auto& frame : level->crashFrames) {
        EXPECT_FALSE(frame->repeat);
    }
}

TEST_F(SceneTest, PlayerAndMonitorWearTheirOverriddenMaterials) {
    struct Override {
        scene::SceneObject* object;
        float shininess;
    };
    // Each entry pairs an object with the shininess its first mesh must carry, while both share
    // the same 0.8 grey for diffuse, ambient and specular.
    for (const Override& o : {Override{level->player, 10.0f}, Override{level->monitor, 1.0f}}) {
        const auto* geometry = static_cast<scene::Geometry*>(o.object);
        // Stops this entry before meshes[0] would be read from an empty list.
        ASSERT_FALSE(geometry->model->meshes.empty());
        const Material& material = geometry->model->meshes[0]->material;
        EXPECT_EQ(material.diffuse, vec3(0.8f));
        EXPECT_EQ(material.ambient, vec3(0.8f));
        EXPECT_EQ(material.specular, vec3(0.8f));
        EXPECT_EQ(material.shininess, o.shininess);
    }
}

TEST_F(SceneTest, RocksAndCrateFollowTheirActors) {
    // The bounds are inclusive, so twelve rocks, matching the twelve rockActors counted above.
    for (size_t i = 3; i <= 14; ++i) {
        const auto* rock = static_cast<scene::Geometry*>(level->objects[i].get());
        EXPECT_TRUE(rock->hasActor);
        EXPECT_TRUE(rock->useStaticActor);
        ASSERT_NE(rock->staticActor, nullptr);
        EXPECT_STREQ(rock->staticActor->getName(), "Rock");
    }
    const auto* crate = static_cast<scene::Geometry*>(level->objects[17].get());
    EXPECT_TRUE(crate->hasActor);
    // The crate moves by its dynamic actor, unlike the rocks' static ones.
    EXPECT_FALSE(crate->useStaticActor);
    EXPECT_NE(crate->dynamicActor, nullptr);
    EXPECT_NE(level->cube->actor, nullptr);
}

TEST_F(SceneTest, SpinningRockHangsAtItsOffsetInRock1sFrame) {
    // Builds Rock1 again from kLevelFile under an identity matrix, so its modelMatrix is the frame
    // the spinning rock's offset is measured in.
    const auto rock1 = scene::Geometry(mainShader.get(), window, scene::kLevelFile, "Rock1", nullptr, mat4(1.0f));
    // With w = 1 the translation applies: the point (10, 25, 1) in Rock1's frame, taken to world
    // space.
    const vec3 expected = vec3(rock1.modelMatrix * vec4(10.0f, 25.0f, 1.0f, 1.0f));
    const vec3 actual = level->spinningRock->getPosition();
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// F6, F7 and F9 flip the level's own feature flags.
TEST_F(SceneTest, FunctionKeysFlipTheLevelsFeatureFlags) {
    struct FlagKey {
        int key;
        // A pointer to a bool member of Scene, so one loop reads each flag through level->*flag.
        bool scene::Scene::*flag;
        const char* message;
    };
    const FlagKey keys[] = {
        {GLFW_KEY_F6, &scene::Scene::normalMapping, "Normal Mapping enabled: "},
        {GLFW_KEY_F7, &scene::Scene::shadowMapping, "Shadow Mapping (PCF) enabled: "},
        {GLFW_KEY_F9, &scene::Scene::transparency, "Transparency enabled: "},
    };
    for (const FlagKey& k : keys) {
        SCOPED_TRACE(k.message);
        EXPECT_TRUE(level->*k.flag);
        keyCallback(window, k.key, 0, GLFW_PRESS, 0);
        EXPECT_FALSE(level->*k.flag);
        // The message ends in the flag's new value as 0 or 1 and is held for 3 seconds.
        EXPECT_EQ(statusMessage, std::string(k.message) + "0");
        EXPECT_EQ(statusMessageTime, 3.0f);
        // A release comes between the two presses, as with a real key, and the second press turns
        // the flag back on.
        keyCallback(window, k.key, 0, GLFW_RELEASE, 0);
        keyCallback(window, k.key, 0, GLFW_PRESS, 0);
        EXPECT_TRUE(level->*k.flag);
        EXPECT_EQ(statusMessage, std::string(k.message) + "1");
    }
}

}  // namespace
}  // namespace quarn
