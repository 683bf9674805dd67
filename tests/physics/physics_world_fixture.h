// A physics world laid out like the game's level, for tests and the benchmark: an engine,
// one world with a controller manager, the level material, and a terrain built the way
// the level builds it (a grid authored z-up, mesh scale 125, turned -90 degrees about x).
#pragma once

#include "physics/controller.h"
#include "physics/engine.h"

#include <cmath>
#include <functional>
#include <vector>

namespace quarn::physics::test {

// The level's terrain scale and orientation.
constexpr float kTerrainScale = 125.0f;
inline Quat terrainRotation() { return Quat::fromAxisAngle(-1.5707964f, Vec3(1.0f, 0.0f, 0.0f)); }

// Height of the authored grid (unscaled, z-up frame) at authored (x, y).
using HeightField = std::function<float(float x, float y)>;

// A grid of cells x cells quads over authored [-1, 1]^2, two triangles each.
struct GridMesh {
    int cells = 0;
    std::vector<float> points;
    std::vector<uint32_t> triangles;

    GridMesh(int cellCount, const HeightField& height) : cells(cellCount) {
        for (int j = 0; j <= cells; ++j) {
            for (int i = 0; i <= cells; ++i) {
                const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(cells);
                const float y = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(cells);
                points.insert(points.end(), {x, y, height(x, y)});
            }
        }
        const auto at = [this](int i, int j) { return static_cast<uint32_t>(j * (cells + 1) + i); };
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.insert(triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }

    TriangleMeshDesc desc() const {
        TriangleMeshDesc d;
        d.points = points.data();
        d.pointCount = static_cast<uint32_t>(points.size() / 3);
        d.pointStride = 12;
        d.triangles = triangles.data();
        d.triangleCount = static_cast<uint32_t>(triangles.size() / 3);
        d.triangleStride = 12;
        return d;
    }
};

// The capsule the player walks with.
inline CapsuleControllerDesc playerDesc(const ExtendedVec3& position, Material* material) {
    CapsuleControllerDesc desc;
    desc.position = position;
    desc.upDirection = Vec3(0.0f, 1.0f, 0.0f);
    desc.slopeLimit = 0.70710677f;
    desc.contactOffset = 0.05f;
    desc.stepOffset = 1.0f;
    desc.material = material;
    desc.radius = 1.0f;
    desc.height = 0.6f;
    desc.climbingMode = CapsuleClimbingMode::Easy;
    return desc;
}

// Capsule centre above the ground it stands on: contact offset + radius + half height.
constexpr double kStandHeight = 0.05 + 1.0 + 0.3;

struct LevelWorld {
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Cooking* cooking = nullptr;
    CpuDispatcher* dispatcher = nullptr;
    World* world = nullptr;
    ControllerManager* manager = nullptr;
    Material* material = nullptr;

    LevelWorld() {
        foundation = createFoundation();
        physics = createPhysics(*foundation);
        cooking = createCooking(*foundation);
        dispatcher = defaultCpuDispatcherCreate(1);
        WorldDesc desc(physics->getTolerancesScale());
        desc.gravity = Vec3(0.0f, -9.81f, 0.0f);
        desc.cpuDispatcher = dispatcher;
        world = physics->createWorld(desc);
        manager = createControllerManager(*world, false);
        material = physics->createMaterial(0.5f, 0.5f, 0.5f);
    }

    ~LevelWorld() {
        physics->release();
        cooking->release();
        foundation->release();
        dispatcher->release();
    }

    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    // The terrain actor, placed at origin like the level's ground node.
    RigidStatic* addTerrain(const GridMesh& grid, const Vec3& origin = Vec3(0.0f)) {
        std::vector<uint8_t> cooked;
        if (!cooking->cookTriangleMesh(grid.desc(), cooked)) {
            return nullptr;
        }
        TriangleMesh* mesh = physics->createTriangleMesh(cooked);
        const Geometry geometry = Geometry::triangleMesh(mesh, kTerrainScale);
        if (mesh == nullptr || !geometry.isValid()) {
            return nullptr;
        }
        RigidStatic* actor = physics->createRigidStatic(Transform(origin, terrainRotation()));
        actor->attachShape(*physics->createShape(geometry, *material, kDefaultShapeFlags));
        world->addActor(*actor);
        return actor;
    }

    // The level's ground plane: y = -5, its normal turned from +x to +y.
    RigidStatic* addGroundPlane() {
        RigidStatic* plane = physics->createRigidStatic(
            Transform(Vec3(0.0f, -5.0f, 0.0f), Quat(0.0f, 0.0f, 0.70710677f, 0.70710677f)));
        plane->attachShape(*physics->createShape(Geometry::plane(), *material, kDefaultShapeFlags));
        world->addActor(*plane);
        return plane;
    }

    RigidStatic* addStatic(const Transform& pose, const Geometry& geometry) {
        RigidStatic* actor = createStatic(*physics, pose, geometry, *material);
        world->addActor(*actor);
        return actor;
    }

    RigidDynamic* addBox(const Vec3& position, float halfExtent) {
        RigidDynamic* box = createDynamic(*physics, Transform(position),
                                          Geometry::box(Vec3(halfExtent)), *material, 1.0f);
        world->addActor(*box);
        return box;
    }

    void step(float dt, int count) {
        for (int i = 0; i < count; ++i) {
            world->simulate(dt);
            world->fetchResults(true);
        }
    }
};

}  // namespace quarn::physics::test
