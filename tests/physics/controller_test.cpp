// The capsule controller against a level-like world: walking, sliding, landing, slopes and
// the hit report, with the player's own descriptor values.
#include "physics_world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace quarn::physics::test {
namespace {

constexpr float kMinDistance = 0.00001f;
constexpr float kWalkSpeed = 10.0f;  // m/s, the player's forward speed

// Remembers the name of every actor a move touched ("" for an unnamed one).
class HitLog : public ControllerHitReport {
public:
    void onShapeHit(const ControllerShapeHit& hit) override {
        names.emplace_back(hit.actor != nullptr && hit.actor->getName() != nullptr ? hit.actor->getName() : "");
        last = hit;
    }
    void onControllerHit(const ControllersHit& hit) override {}
    void onObstacleHit(const ControllerObstacleHit& hit) override {}
    bool touched(const char* name) const { return std::find(names.begin(), names.end(), name) != names.end(); }

    std::vector<std::string> names;
    ControllerShapeHit last;
};

float flatHeight(float, float) { return 0.0f; }

class ControllerTest : public ::testing::Test {
protected:
    // A 250 m square flat terrain at y = 0 and the player standing on it at the origin.
    void SetUp() override {
        level.addTerrain(GridMesh(20, flatHeight));
        controller = makePlayer(ExtendedVec3(0.0, kStandHeight + 0.01, 0.0));
    }

    Controller* makePlayer(const ExtendedVec3& at) {
        CapsuleControllerDesc desc = playerDesc(at, level.physics->createMaterial(10.0f, 10.0f, 10.0f));
        desc.reportCallback = &hits;
        Controller* c = level.manager->createController(desc);
        // Let it settle onto whatever is below.
        c->move(Vec3(0.0f, -1.0f, 0.0f), kMinDistance, 1.0f / 60.0f);
        return c;
    }

    CollisionFlags walk(const Vec3& direction, float dt) {
        return controller->move(glm::normalize(direction) * kWalkSpeed * dt, kMinDistance, dt);
    }

    LevelWorld level;
    HitLog hits;
    Controller* controller = nullptr;
};

TEST_F(ControllerTest, WalkOnFlatGroundIsExactlyDownAtConstantHeight) {
    for (const float dt : {1.0f / 60.0f, 1.0f / 10.0f}) {
        SCOPED_TRACE(dt);
        const ExtendedVec3 start = controller->getPosition();
        const int moves = static_cast<int>(std::lround(2.0f / dt));
        for (int i = 0; i < moves; ++i) {
            ASSERT_EQ(walk(Vec3(0.0f, 0.0f, -1.0f), dt), kCollisionDown) << "move " << i;
            ASSERT_NEAR(controller->getPosition().y, kStandHeight, 2.0e-3);
        }
        const ExtendedVec3 end = controller->getPosition();
        EXPECT_NEAR(start.z - end.z, 20.0, 1.0e-2);  // 2 s at 10 m/s
        EXPECT_NEAR(end.x, start.x, 1.0e-4);
    }
}

TEST_F(ControllerTest, StandingStillUnderGrowingGravityStaysExactlyPut) {
    // The game's gravity step while idle: -0.981 * fallTime, fallTime growing by dt per frame.
    const ExtendedVec3 start = controller->getPosition();
    float fallTime = 1.0f;
    for (int frame = 0; frame < 3600; ++frame) {
        fallTime += 1.0f / 60.0f;
        controller->move(Vec3(0.0f, -0.981f * fallTime, 0.0f), kMinDistance, 1.0f / 60.0f);
        ASSERT_EQ(controller->getPosition(), start) << "frame " << frame;
    }
}

TEST_F(ControllerTest, AirborneMovesReportNothing) {
    ASSERT_TRUE(controller->setPosition(ExtendedVec3(0.0, 20.0, 0.0)));
    EXPECT_EQ(walk(Vec3(1.0f, 0.0f, 0.0f), 1.0f / 60.0f), 0u);
    EXPECT_EQ(controller->move(Vec3(0.0f, -0.5f, 0.0f), kMinDistance, 1.0f / 60.0f), 0u);
    EXPECT_EQ(controller->move(Vec3(0.0f, 0.5f, 0.0f), kMinDistance, 1.0f / 60.0f), 0u);
    EXPECT_NEAR(controller->getPosition().y, 20.0, 1.0e-4);
}

TEST_F(ControllerTest, LongDropsLandOnTheSurface) {
    for (const double drop : {50.0, 600.0}) {
        SCOPED_TRACE(drop);
        ASSERT_TRUE(controller->setPosition(ExtendedVec3(7.0, kStandHeight + drop, -3.0)));
        EXPECT_EQ(controller->move(Vec3(0.0f, -static_cast<float>(drop) - 30.0f, 0.0f), kMinDistance, 1.0f / 60.0f),
                  kCollisionDown);
        EXPECT_NEAR(controller->getPosition().y, kStandHeight, 2.0e-3);
    }
}

TEST_F(ControllerTest, WalkIntoWallSlidesAlongIt) {
    // A wall 7 x 7 m facing -z, like the level's back wall, 3 m behind the player.
    level.addStatic(Transform(Vec3(0.0f, 0.0f, 3.0f)), Geometry::box(Vec3(7.0f, 7.0f, 0.01f)));
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        walk(Vec3(0.0f, 0.0f, 1.0f), dt);
    }
    const double wallContact = 3.0 - 0.01 - 1.0 - 0.05;  // wall face less radius and offset
    EXPECT_NEAR(controller->getPosition().z, wallContact, 5.0e-3);

    // Diagonally into the wall: blocked in z, still moving in x.
    const ExtendedVec3 before = controller->getPosition();
    EXPECT_EQ(walk(Vec3(1.0f, 0.0f, 1.0f), dt), kCollisionSides | kCollisionDown);
    EXPECT_GT(controller->getPosition().x - before.x, 0.05);
    EXPECT_NEAR(controller->getPosition().z, wallContact, 5.0e-3);
    EXPECT_NEAR(controller->getPosition().y, kStandHeight, 2.0e-3);

    // Exactly along the wall while touching it: the wall does not count.
    EXPECT_EQ(walk(Vec3(1.0f, 0.0f, 0.0f), dt), kCollisionDown);
}

TEST_F(ControllerTest, JumpIntoCeilingReportsUp) {
    // Underside of the ceiling 0.5 m above the capsule's skin.
    const float top = static_cast<float>(kStandHeight) + 0.3f + 1.05f;
    level.addStatic(Transform(Vec3(0.0f, top + 0.5f + 0.5f, 0.0f)), Geometry::box(Vec3(5.0f, 0.5f, 5.0f)));
    EXPECT_EQ(controller->move(Vec3(0.0f, 0.3f, 0.0f), kMinDistance, 1.0f / 60.0f), 0u);
    EXPECT_EQ(controller->move(Vec3(0.0f, 0.3f, 0.0f), kMinDistance, 1.0f / 60.0f), kCollisionUp);
    EXPECT_NEAR(controller->getPosition().y, kStandHeight + 0.5, 5.0e-3);
}

// A slope rising towards +x from x = 3: a thick box turned about z.
void addSlope(LevelWorld& level, float degrees) {
    const float angle = degrees * 0.017453292f;
    const Vec3 normal(-std::sin(angle), std::cos(angle), 0.0f);
    const float halfThickness = 2.0f;
    const Vec3 centre = Vec3(3.0f, 0.0f, 0.0f) - normal * halfThickness;
    level.addStatic(Transform(centre, Quat::fromAxisAngle(angle, Vec3(0.0f, 0.0f, 1.0f))),
                    Geometry::box(Vec3(40.0f, halfThickness, 10.0f)));
}

TEST_F(ControllerTest, SteepSlopeBlocksGentleSlopeClimbs) {
    struct SlopeCase {
        float degrees;
        bool climbs;
    };
    const SlopeCase cases[] = {{60.0f, false}, {25.0f, true}};
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        LevelWorld world;
        world.addTerrain(GridMesh(20, flatHeight));
        addSlope(world, c.degrees);
        CapsuleControllerDesc desc = playerDesc(ExtendedVec3(0.0, kStandHeight, 0.0), world.material);
        Controller* player = world.manager->createController(desc);
        const float dt = 1.0f / 60.0f;
        // 30 m of walking: 27 m of it up the slope, which is 80 m long.
        for (int i = 0; i < 180; ++i) {
            const CollisionFlags flags = player->move(Vec3(kWalkSpeed * dt, 0.0f, 0.0f), kMinDistance, dt);
            if (c.climbs) {
                ASSERT_EQ(flags, kCollisionDown) << "move " << i;
            } else if (flags != kCollisionDown) {
                // The game falls back on a gravity step whenever a walk is not exactly DOWN.
                player->move(Vec3(0.0f, -0.981f, 0.0f), kMinDistance, dt);
            }
        }
        const ExtendedVec3 p = player->getPosition();
        if (c.climbs) {
            // Resting on the slope: the lower sphere's centre is radius + offset off the face.
            const double angle = c.degrees * 0.017453292;
            EXPECT_GT(p.x, 29.0);
            EXPECT_NEAR(p.y, std::tan(angle) * (p.x - 3.0) + 1.05 / std::cos(angle) + 0.3, 5.0e-3);
        } else {
            EXPECT_LT(p.x, 3.0);
            EXPECT_LT(p.y, kStandHeight + 0.5);
        }
    }
}

// Dropped onto a slope and left to the game's gravity steps: a face steeper than the slope
// limit holds a sliding character nowhere (it is no ground, so no DOWN) and he ends on the
// flat at its foot; one that may only not climb rests on it; a gentle slope holds both.
TEST_F(ControllerTest, ASteepFaceHoldsNobodyWhoMustSlide) {
    struct RestCase {
        float degrees;
        NonWalkableMode mode;
        bool slides;
    };
    const RestCase cases[] = {
        {60.0f, NonWalkableMode::PreventClimbingAndForceSliding, true},
        {50.0f, NonWalkableMode::PreventClimbingAndForceSliding, true},
        {60.0f, NonWalkableMode::PreventClimbing, false},
        {25.0f, NonWalkableMode::PreventClimbingAndForceSliding, false},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, sliding " << c.slides);
        LevelWorld world;
        world.addTerrain(GridMesh(20, flatHeight));
        addSlope(world, c.degrees);
        CapsuleControllerDesc desc = playerDesc(ExtendedVec3(0.0, 0.0, 0.0), world.material);
        desc.nonWalkableMode = c.mode;
        // Just over the face, 4 m up the slope from its foot.
        const double angle = c.degrees * 0.017453292;
        const double x = 3.0 + 4.0 * std::cos(angle);
        desc.position = ExtendedVec3(x, 4.0 * std::sin(angle) + 1.05 / std::cos(angle) + 0.3 + 0.02, 0.0);
        Controller* player = world.manager->createController(desc);
        const float dt = 1.0f / 10.0f;
        float fallTime = 1.0f;
        CollisionFlags flags = 0;
        for (int i = 0; i < 20; ++i) {
            flags = player->move(Vec3(0.0f, -0.981f * fallTime, 0.0f), kMinDistance, dt);
            if (i == 0 && c.slides) {
                EXPECT_EQ(flags & kCollisionDown, 0u) << "the face counted as ground";
            }
            fallTime = flags == kCollisionDown ? 1.0f : fallTime + dt;
        }
        const ExtendedVec3 p = player->getPosition();
        EXPECT_EQ(flags, kCollisionDown);
        if (c.slides) {
            EXPECT_LT(p.x, 3.0);
            EXPECT_NEAR(p.y, kStandHeight, 2.0e-3);
        } else {
            EXPECT_NEAR(p.x, x, 1.0e-3);
            EXPECT_GT(p.y, kStandHeight + 1.0);
        }
    }
}

TEST_F(ControllerTest, TouchingARockReportsItDuringTheMove) {
    RigidStatic* rock = level.addStatic(Transform(Vec3(0.0f, 0.7f, -4.0f)), Geometry::sphere(0.7f));
    rock->setName("Rock");
    const float dt = 1.0f / 60.0f;
    // The ground is reported too, without a name.
    walk(Vec3(0.0f, 0.0f, -1.0f), dt);
    EXPECT_TRUE(hits.touched(""));
    EXPECT_FALSE(hits.touched("Rock"));
    int firstTouch = -1;
    for (int i = 0; i < 60 && firstTouch < 0; ++i) {
        hits.names.clear();
        walk(Vec3(0.0f, 0.0f, -1.0f), dt);
        if (hits.touched("Rock")) {
            firstTouch = i;
        }
    }
    // The capsule's skin meets the rock after about 4 - 0.7 - 1.05 m of walking.
    ASSERT_GE(firstTouch, 0);
    EXPECT_NEAR((firstTouch + 1) * kWalkSpeed * dt, 2.25f, 0.5f);
    EXPECT_EQ(hits.last.controller, controller);
}

TEST_F(ControllerTest, SettingTheBodyPoseLeavesTheCapsuleWhereItIs) {
    const ExtendedVec3 start = controller->getPosition();
    controller->getActor()->setGlobalPose(Transform());
    EXPECT_EQ(controller->getPosition(), start);

    // The next move puts the body back on the capsule.
    walk(Vec3(0.0f, 0.0f, -1.0f), 1.0f / 60.0f);
    const Transform body = controller->getActor()->getGlobalPose();
    EXPECT_NEAR(body.p.y, controller->getPosition().y, 1.0e-5);
    EXPECT_NEAR(body.p.z, controller->getPosition().z, 1.0e-5);
    EXPECT_TRUE(controller->getActor()->isKinematic());
}

TEST_F(ControllerTest, ReleaseTakesTheBodyOutOfTheWorld) {
    const size_t withPlayer = level.world->getActors().size();
    controller->release();
    EXPECT_EQ(level.world->getActors().size(), withPlayer - 1);
    EXPECT_EQ(level.manager->getNbControllers(), 0u);
}

// The player's per-frame movement: key moves, then the gravity step unless the last key
// move ended exactly on the ground (jump 10 m/s for up to 0.5 s, gravity -0.981 * fallTime).
struct PlayerMotion {
    Controller* controller = nullptr;
    float fallTime = 0.0f;
    float jumpTime = 0.0f;
    float hangTime = 0.0f;

    void update(float dt, bool forward, bool space) {
        CollisionFlags flags = 0;
        bool jumping = false;
        if (forward) {
            flags = controller->move(Vec3(0.0f, 0.0f, -kWalkSpeed * dt), kMinDistance, dt);
        }
        if (space && jumpTime > 0.0f) {
            jumpTime -= dt;
            if (jumpTime <= 0.0f) {
                hangTime = 0.33f;
            }
            fallTime = dt;
            flags = controller->move(Vec3(0.0f, 10.0f * dt, 0.0f), kMinDistance, dt);
            jumping = true;
        }
        if (flags == kCollisionDown) {
            jumpTime = 0.5f;
            hangTime = 0.0f;
            fallTime = 1.0f;
            return;
        }
        fallTime += dt;
        if (hangTime > 0.0f) {
            hangTime -= dt;
        }
        controller->move(Vec3(0.0f, -0.981f * fallTime, 0.0f), kMinDistance, dt);
        if (hangTime <= 0.0f && !jumping) {
            hangTime = 0.0f;
            jumpTime = 0.5f;
        }
    }
};

TEST_F(ControllerTest, RunningJumpRisesAndLandsBackOnTheGround) {
    PlayerMotion player{controller};
    const float dt = 1.0f / 60.0f;
    player.update(dt, true, false);  // a grounded walk allows jumping
    double apex = 0.0;
    for (int frame = 0; frame < 180; ++frame) {
        player.update(dt, true, frame < 40);
        apex = std::max(apex, controller->getPosition().y);
    }
    // About 4 m up: 0.5 s at 10 m/s less the small gravity steps of the rise.
    EXPECT_NEAR(apex - kStandHeight, 4.0, 0.6);
    EXPECT_NEAR(controller->getPosition().y, kStandHeight, 2.0e-3);
    EXPECT_NEAR(controller->getPosition().z, -10.0 * 181 * dt, 0.05);

    // Landed and idle: the growing gravity steps keep it exactly where it is.
    const ExtendedVec3 landed = controller->getPosition();
    for (int frame = 0; frame < 600; ++frame) {
        player.update(dt, false, false);
    }
    EXPECT_EQ(controller->getPosition(), landed);
}

TEST(ControllerDescTest, RejectsInvalidDescriptors) {
    LevelWorld level;
    const CapsuleControllerDesc good = playerDesc(ExtendedVec3(0.0), level.material);
    EXPECT_NE(level.manager->createController(good), nullptr);
    CapsuleControllerDesc noRadius = good;
    noRadius.radius = 0.0f;
    CapsuleControllerDesc noSkin = good;
    noSkin.contactOffset = 0.0f;
    CapsuleControllerDesc badUp = good;
    badUp.upDirection = Vec3(0.0f, 2.0f, 0.0f);
    for (const CapsuleControllerDesc& bad : {noRadius, noSkin, badUp}) {
        EXPECT_EQ(level.manager->createController(bad), nullptr);
    }
}

// Bumpy terrain: every vertex up to 0.5 m off the flat, hashed from its grid index.
class BumpyTerrain {
public:
    static constexpr int kCells = 100;  // 2.5 m cells

    static float authoredHeight(int i, int j) {
        uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        const float unit = static_cast<float>(h & 0xffffu) / 65535.0f * 2.0f - 1.0f;
        return unit * 0.5f / kTerrainScale;
    }

    static GridMesh mesh() {
        return GridMesh(kCells, [](float x, float y) {
            const int i = static_cast<int>(std::lround((x + 1.0f) * 0.5f * kCells));
            const int j = static_cast<int>(std::lround((y + 1.0f) * 0.5f * kCells));
            return authoredHeight(i, j);
        });
    }

    // World height of the surface at world (x, z), following the grid's triangle split.
    static double surfaceAt(double x, double z, double* highestNearby) {
        const double u = (x / kTerrainScale + 1.0) * 0.5 * kCells;
        const double v = (-z / kTerrainScale + 1.0) * 0.5 * kCells;
        const int i = static_cast<int>(std::floor(u));
        const int j = static_cast<int>(std::floor(v));
        const double fx = u - i;
        const double fy = v - j;
        const auto h = [](int a, int b) { return static_cast<double>(authoredHeight(a, b)) * kTerrainScale; };
        *highestNearby = -1.0e9;
        for (int b = j - 1; b <= j + 2; ++b) {
            for (int a = i - 1; a <= i + 2; ++a) {
                *highestNearby = std::max(*highestNearby, h(a, b));
            }
        }
        if (fx >= fy) {
            return h(i, j) + fx * (h(i + 1, j) - h(i, j)) + fy * (h(i + 1, j + 1) - h(i + 1, j));
        }
        return h(i, j) + fy * (h(i, j + 1) - h(i, j)) + fx * (h(i + 1, j + 1) - h(i, j + 1));
    }
};

TEST(ControllerBumpyTest, RandomDropsLandOnTheSurfaceAndStay) {
    LevelWorld level;
    ASSERT_NE(level.addTerrain(BumpyTerrain::mesh()), nullptr);
    Controller* player = level.manager->createController(playerDesc(ExtendedVec3(0.0, 10.0, 0.0), level.material));
    std::mt19937 random(5425);
    std::uniform_real_distribution<double> across(-100.0, 100.0);
    std::uniform_real_distribution<double> height(2.0, 600.0);
    for (int drop = 0; drop < 300; ++drop) {
        const double x = across(random);
        const double z = across(random);
        const double above = height(random);
        ASSERT_TRUE(player->setPosition(ExtendedVec3(x, above, z)));
        const CollisionFlags flags = player->move(Vec3(0.0f, -static_cast<float>(above) - 20.0f, 0.0f), kMinDistance, 1.0f / 60.0f);
        ASSERT_EQ(flags, kCollisionDown) << "drop " << drop << " at " << x << ", " << z;

        // Not into the ground under the centre, not hanging above the bumps around it.
        const ExtendedVec3 landed = player->getPosition();
        double highest = 0.0;
        const double surface = BumpyTerrain::surfaceAt(x, z, &highest);
        ASSERT_GE(landed.y - 1.3, surface - 1.0e-2) << "drop " << drop;
        ASSERT_LE(landed.y - kStandHeight, highest + 1.0e-2) << "drop " << drop;
        EXPECT_NEAR(landed.x, x, 1.0e-4);
        EXPECT_NEAR(landed.z, z, 1.0e-4);

        // Standing on it: the next gravity steps leave it exactly there.
        for (int frame = 0; frame < 3; ++frame) {
            player->move(Vec3(0.0f, -60.0f, 0.0f), kMinDistance, 1.0f / 60.0f);
            ASSERT_EQ(player->getPosition(), landed) << "drop " << drop;
        }
    }
}

}  // namespace
}  // namespace quarn::physics::test
