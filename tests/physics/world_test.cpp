// Rigid bodies in a level-like world: boxes settle on the terrain and on the ground plane,
// materials combine by averaging, and the world's creation rules.
#include "physics_world_fixture.h"

#include <gtest/gtest.h>

namespace quarn::physics::test {
namespace {

float flatHeight(float, float) { return 0.0f; }

TEST(WorldTest, DroppedBoxSettlesOnTheTerrain) {
    LevelWorld level;
    level.addTerrain(GridMesh(20, flatHeight));
    RigidDynamic* box = level.addBox(Vec3(2.0f, 10.0f, -5.0f), 0.4f);
    level.step(1.0f / 60.0f, 5 * 60);
    const Transform pose = box->getGlobalPose();
    EXPECT_NEAR(pose.p.y, 0.4f, 0.03f);
    EXPECT_NEAR(pose.p.x, 2.0f, 0.05f);
    EXPECT_NEAR(pose.p.z, -5.0f, 0.05f);
    EXPECT_LT(glm::length(box->getLinearVelocity()), 0.05f);
    // Density 1 over a 0.8 m cube.
    EXPECT_NEAR(box->getMass(), 0.512f, 1.0e-4f);
}

TEST(WorldTest, BoxPushedOffTheTerrainRestsOnTheGroundPlane) {
    LevelWorld level;
    level.addTerrain(GridMesh(20, flatHeight));
    level.addGroundPlane();
    // 2 m from the terrain's edge at x = 125, sliding outwards.
    RigidDynamic* box = level.addBox(Vec3(123.0f, 0.45f, 0.0f), 0.4f);
    box->setLinearVelocity(Vec3(12.0f, 0.0f, 0.0f));
    level.step(1.0f / 60.0f, 8 * 60);
    const Transform pose = box->getGlobalPose();
    EXPECT_GT(pose.p.x, 125.0f);
    EXPECT_NEAR(pose.p.y, -5.0f + 0.4f, 0.03f);
    EXPECT_LT(glm::length(box->getLinearVelocity()), 0.05f);
}

// The crate at the finish must stay where it settled over a long run of the game's steps,
// on a terrain that is not quite flat.
TEST(WorldTest, RestingCrateStaysPutOverALongRun) {
    LevelWorld level;
    level.addTerrain(GridMesh(40, [](float x, float y) { return 0.002f * std::sin(9.0f * x) * std::cos(7.0f * y); }));
    RigidDynamic* crate = level.addBox(Vec3(-12.9f, 1.2f, -100.0f), 0.8f);
    level.step(1.0f / 60.0f, 30 * 60);
    const Transform pose = crate->getGlobalPose();
    EXPECT_NEAR(pose.p.x, -12.9f, 0.1f);
    EXPECT_NEAR(pose.p.z, -100.0f, 0.1f);
    EXPECT_LT(glm::length(crate->getLinearVelocity()), 0.05f);
}

TEST(WorldTest, MaterialsCombineByAveraging) {
    // A bouncing box on a dead floor: multiplied, the restitution would be 0 and the box
    // would not leave the floor; averaged it is 0.5 and a 5 m drop bounces about 1.25 m.
    LevelWorld level;
    Material* dead = level.physics->createMaterial(0.5f, 0.5f, 0.0f);
    Material* bouncy = level.physics->createMaterial(0.5f, 0.5f, 1.0f);
    level.world->addActor(*createStatic(*level.physics, Transform(Vec3(0.0f, -1.0f, 0.0f)),
                                        Geometry::box(Vec3(10.0f, 1.0f, 10.0f)), *dead));
    RigidDynamic* box = createDynamic(*level.physics, Transform(Vec3(0.0f, 5.4f, 0.0f)),
                                      Geometry::box(Vec3(0.4f)), *bouncy, 1.0f);
    level.world->addActor(*box);
    bool landed = false;
    float highestAfterBounce = 0.0f;
    for (int i = 0; i < 3 * 60; ++i) {
        level.step(1.0f / 60.0f, 1);
        const float y = box->getGlobalPose().p.y;
        landed = landed || y < 0.6f;
        if (landed) {
            highestAfterBounce = std::max(highestAfterBounce, y - 0.4f);
        }
    }
    EXPECT_GT(highestAfterBounce, 0.8f);
    EXPECT_LT(highestAfterBounce, 1.8f);
}

TEST(WorldTest, OneStepAdvancesByExactlyTheFrameTime) {
    LevelWorld level;
    RigidDynamic* box = level.addBox(Vec3(0.0f, 100.0f, 0.0f), 0.4f);
    EXPECT_FALSE(level.world->fetchResults(true));  // nothing started
    ASSERT_TRUE(level.world->simulate(0.25f));
    EXPECT_TRUE(level.world->fetchResults(true));
    // One step of 0.25 s, no sub-steps: v = g dt.
    EXPECT_NEAR(box->getLinearVelocity().y, -9.81f * 0.25f, 1.0e-4f);
    EXPECT_EQ(level.world->getStepCount(), 1u);
}

TEST(WorldTest, CreationFailsWithoutADispatcher) {
    EXPECT_EQ(defaultCpuDispatcherCreate(0), nullptr);
    Foundation* foundation = createFoundation();
    Physics* physics = createPhysics(*foundation);
    WorldDesc desc(physics->getTolerancesScale());
    desc.gravity = Vec3(0.0f, -9.81f, 0.0f);
    EXPECT_EQ(physics->createWorld(desc), nullptr);
    physics->release();
    foundation->release();
}

TEST(WorldTest, ActorsCarryTheirNameAndPose) {
    LevelWorld level;
    RigidStatic* rock = level.addStatic(Transform(Vec3(1.0f, 2.0f, 3.0f)), Geometry::sphere(0.7f));
    EXPECT_EQ(rock->getName(), nullptr);
    rock->setName("Rock");
    EXPECT_STREQ(rock->getName(), "Rock");
    EXPECT_EQ(rock->getGlobalPose().p, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(level.world->addActor(*rock));  // already in
    level.step(1.0f / 60.0f, 60);
    EXPECT_EQ(rock->getGlobalPose().p, Vec3(1.0f, 2.0f, 3.0f));
    rock->release();
    EXPECT_TRUE(level.world->getActors().empty());
}

}  // namespace
}  // namespace quarn::physics::test
