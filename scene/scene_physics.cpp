// The level's physics world and the actors that give its objects collision.
#include <cmath>
#include <cstdio>

#include "gfx/model.h"
#include "physics/engine.h"
#include "scene/scene.h"

namespace quarn::scene {

namespace {

constexpr float kGravity = -9.81f;       // m/s^2
constexpr float kTerrainScale = 125.0f;  // the terrain is authored in about ±1 units
const float kHalfSqrt2 = std::sqrt(0.5f);  // sin 45° = cos 45°
// The crate: a 1.6 m box of planks, about 400 kg, five times the hero, who pushes it at a
// fifth of his walk; it drags in the snow, so a knock does not send it sliding or rolling on.
constexpr float kCrateDensity = 100.0f;       // kg/m^3
constexpr float kCrateLinearDamping = 0.5f;   // share of speed lost per second
constexpr float kCrateAngularDamping = 0.3f;
// Wood on snow: slippery, so that a crate pushed over the ridge's edge slides on down the
// slope into the lake instead of hanging on it.
constexpr float kCrateFriction = 0.15f;
constexpr float kCrateRestitution = 0.1f;
// A crate tipping slowly over the edge must not fall asleep half way.
constexpr float kCrateSleepSpeed = 0.05f;     // metres or radians per second

physics::Vec3 toVec3(const vec3& v) {
    return physics::Vec3(v.x, v.y, v.z);
}

}  // namespace

bool Scene::createPhysicsWorld() {
    physics::WorldDesc desc(physics->getTolerancesScale());
    desc.gravity = physics::Vec3(0.0f, kGravity, 0.0f);
    // One worker, and the frame waits for its step.
    desc.cpuDispatcher = physics::defaultCpuDispatcherCreate(1);
    if (desc.cpuDispatcher == nullptr) {
        std::fprintf(stderr, "PxDefaultCpuDispatcherCreate failed!\n");
        std::fflush(stderr);
    }
    pxScene = physics->createWorld(desc);
    if (pxScene == nullptr) {
        std::fprintf(stderr, "createScene failed!\n");
        std::fflush(stderr);
        return false;
    }
    controllerManager = physics::createControllerManager(*pxScene, false);
    pxScene->setVisualizationParameter(physics::VisualizationParameter::Scale, 1.0f);
    pxScene->setVisualizationParameter(physics::VisualizationParameter::CollisionShapes, 1.0f);
    return true;
}

void Scene::createPhysicsActors() {
    physics::Material* levelMaterial = physics->createMaterial(0.5f, 0.5f, 0.5f);

    // Ground plane 5 m below the track catches whatever falls off; the plane's normal
    // is its frame's x axis, turned up by a quarter turn about z.
    physics::RigidStatic* plane =
        physics->createRigidStatic(physics::Transform(physics::Vec3(0.0f, -5.0f, 0.0f),
                                                      physics::Quat(0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2)));
    if (physics::Shape* shape = physics->createShape(physics::Geometry::plane(), *levelMaterial)) {
        plane->attachShape(*shape);
    }
    pxScene->addActor(*plane);

    // A small box dropping onto the track 5 m ahead of the start.
    vec3 start = player->getPosition();
    physics::RigidDynamic* fallingBox =
        physics::createDynamic(*physics, physics::Transform(physics::Vec3(start.x, start.y + 10.0f, start.z - 5.0f)),
                               physics::Geometry::box(physics::Vec3(0.4f)), *levelMaterial, 1.0f);
    pxScene->addActor(*fallingBox);
    cube->actor = fallingBox;

    // An invisible wall 3 m behind the start keeps the player from walking backwards off it.
    start = player->getPosition();
    physics::RigidStatic* backWall =
        physics::createStatic(*physics, physics::Transform(physics::Vec3(start.x, start.y, start.z + 3.0f)),
                              physics::Geometry::box(physics::Vec3(7.0f, 7.0f, 0.01f)), *levelMaterial);
    pxScene->addActor(*backWall);

    // The crate at the finish: a body of its own that settles under gravity. Heavy, it gives
    // way slowly to a push, and a landing on it (the only way to win) never throws it off.
    auto* crate = static_cast<Geometry*>(objects[kFinishIndex].get());
    physics::Material* crateMaterial = physics->createMaterial(kCrateFriction, kCrateFriction, kCrateRestitution);
    physics::RigidDynamic* crateActor =
        physics::createDynamic(*physics, physics::Transform(toVec3(crate->getPosition())),
                               physics::Geometry::box(physics::Vec3(kCrateHalfExtent)), *crateMaterial, kCrateDensity);
    if (crateActor != nullptr) {
        crateActor->setLinearDamping(kCrateLinearDamping);
        crateActor->setAngularDamping(kCrateAngularDamping);
        crateActor->setSleepThreshold(kCrateSleepSpeed);
    }
    pxScene->addActor(*crateActor);
    crate->hasActor = true;
    crate->useStaticActor = false;
    crate->dynamicActor = crateActor;

    // Rocks: static spheres, all named "Rock" so that a contact with any of them counts.
    for (size_t i = 3; i <= 14; ++i) {
        auto* rock = static_cast<Geometry*>(objects[i].get());
        physics::RigidStatic* rockActor =
            physics::createStatic(*physics, physics::Transform(toVec3(rock->getPosition())),
                                  physics::Geometry::sphere(kRockRadius), *levelMaterial);
        pxScene->addActor(*rockActor);
        rock->hasActor = true;
        rock->useStaticActor = true;
        rock->staticActor = rockActor;
        rockActor->setName("Rock");
        rockActors.push_back(rockActor);
    }

    // Terrain: the ground's first mesh, authored z-up, turned a quarter about x and scaled.
    auto* terrain = static_cast<Geometry*>(ground);
    if (terrain->model->meshes.empty()) {
        return;
    }
    physics::TriangleMesh* mesh = cookTerrainMesh(terrain->model->meshes[0].get(), physics, cooking);
    if (mesh == nullptr) {
        return;
    }
    const physics::Geometry geometry = physics::Geometry::triangleMesh(mesh, kTerrainScale);
    if (!geometry.isValid()) {
        return;
    }
    physics::RigidStatic* terrainActor = physics->createRigidStatic(
        physics::Transform(toVec3(ground->getPosition()), physics::Quat(-kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2)));
    if (physics::Shape* shape = physics->createShape(geometry, *levelMaterial)) {
        terrainActor->attachShape(*shape);
    }
    pxScene->addActor(*terrainActor);
}

physics::TriangleMesh* cookTerrainMesh(const Mesh* mesh, physics::Physics* physics, physics::Cooking* cooking) {
    if (mesh == nullptr || cooking == nullptr) {
        return nullptr;
    }
    physics::TriangleMeshDesc desc;
    desc.points = mesh->positions.data();
    desc.pointCount = mesh->vertexCount;
    desc.pointStride = 12;
    desc.triangles = mesh->indices.data();
    desc.triangleCount = mesh->faceCount;
    desc.triangleStride = 12;
    std::vector<uint8_t> cooked;
    if (!cooking->cookTriangleMesh(desc, cooked)) {
        return nullptr;
    }
    return physics->createTriangleMesh(cooked);
}

}  // namespace quarn::scene
