// Physics costs on a level-sized world: one controller move against an 80,000-triangle
// terrain, and one 1/60 s world step with the level's set of actors. Prints medians.
#include "tests/physics/physics_world_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using quarn::physics::CollisionFlags;
using quarn::physics::Controller;
using quarn::physics::ExtendedVec3;
using quarn::physics::Geometry;
using quarn::physics::RigidStatic;
using quarn::physics::Transform;
using quarn::physics::Vec3;
using quarn::physics::kCollisionDown;
using quarn::physics::test::GridMesh;
using quarn::physics::test::LevelWorld;

namespace {

using Clock = std::chrono::steady_clock;

// 200 x 200 cells, two triangles each: 80,000 triangles over 250 m, rolling hills a few
// metres high plus half a metre of roughness, like a snowy track.
constexpr int kCells = 200;

float terrainHeight(float x, float y) {
    const float hills = 0.02f * std::sin(3.0f * x) * std::cos(2.0f * y);
    const float rough = 0.002f * std::sin(97.0f * x + 13.0f * y) * std::cos(71.0f * y - 5.0f * x);
    return hills + rough;
}

double medianMicros(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

int main() {
    LevelWorld level;
    const GridMesh grid(kCells, terrainHeight);
    if (level.addTerrain(grid) == nullptr) {
        std::fprintf(stderr, "physics_bench: terrain cooking failed\n");
        return 1;
    }
    level.addGroundPlane();
    // Twelve rocks along the track, two boxes, as the level has them.
    for (int i = 0; i < 12; ++i) {
        const float z = -10.0f - 12.0f * static_cast<float>(i);
        const float x = (i % 2 == 0 ? -4.0f : 4.0f);
        RigidStatic* rock = level.addStatic(Transform(Vec3(x, 8.0f, z)), Geometry::sphere(0.7f));
        rock->setName("Rock");
    }
    level.addBox(Vec3(0.0f, 20.0f, -5.0f), 0.4f);
    level.addBox(Vec3(3.0f, 20.0f, -150.0f), 0.8f);

    Controller* player = level.manager->createController(
        quarn::physics::test::playerDesc(ExtendedVec3(0.0, 15.0, 0.0), level.material));

    // The game's frame: a walk at 10 m/s, then a gravity step unless the walk ended on the
    // ground; the direction turns slowly so the path stays on the terrain.
    const float dt = 1.0f / 60.0f;
    const int frames = 3000;
    std::vector<double> moveTimes;
    std::vector<double> stepTimes;
    moveTimes.reserve(frames * 2);
    stepTimes.reserve(frames);
    float fallTime = 1.0f;
    int grounded = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const float heading = 0.002f * static_cast<float>(frame);
        const Vec3 walk(std::sin(heading) * 10.0f * dt, 0.0f, -std::cos(heading) * 10.0f * dt);

        auto t0 = Clock::now();
        level.world->simulate(dt);
        level.world->fetchResults(true);
        auto t1 = Clock::now();
        stepTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

        t0 = Clock::now();
        const CollisionFlags flags = player->move(walk, 0.00001f, dt);
        t1 = Clock::now();
        moveTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (flags == kCollisionDown) {
            fallTime = 1.0f;
            ++grounded;
        } else {
            fallTime += dt;
            t0 = Clock::now();
            player->move(Vec3(0.0f, -0.981f * fallTime, 0.0f), 0.00001f, dt);
            t1 = Clock::now();
            moveTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }

    // Standing still for a minute: only gravity steps, growing to tens of metres per call.
    std::vector<double> idleTimes;
    fallTime = 1.0f;
    for (int frame = 0; frame < 3600; ++frame) {
        fallTime += dt;
        const auto t0 = Clock::now();
        player->move(Vec3(0.0f, -0.981f * fallTime, 0.0f), 0.00001f, dt);
        const auto t1 = Clock::now();
        idleTimes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }

    const ExtendedVec3 end = player->getPosition();
    std::printf("physics_bench: terrain %zu triangles, %d frames, grounded walks %d, end (%.1f, %.1f, %.1f)\n",
                grid.triangles.size() / 3, frames, grounded, end.x, end.y, end.z);
    std::printf("controller move median: %.1f us (%zu moves)\n", medianMicros(moveTimes), moveTimes.size());
    std::printf("idle gravity move median: %.1f us (%zu moves, last %.0f m)\n", medianMicros(idleTimes),
                idleTimes.size(), 0.981 * fallTime);
    // The boxes fall and settle in the first second, then sleep.
    std::vector<double> fallingSteps(stepTimes.begin(), stepTimes.begin() + 60);
    std::printf("world step (1/60 s) median: %.1f us (%zu steps), first second while boxes fall: %.1f us\n",
                medianMicros(stepTimes), stepTimes.size(), medianMicros(fallingSteps));
    return 0;
}
