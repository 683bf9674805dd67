// The game's fixed step, the frame's run of steps, and the rock-contact rule.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/model.h"
#include "physics/actor.h"
#include "physics/world.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn::scene {

namespace {

constexpr float kFallHeight = -1.1f;         // metres: below this the player has fallen off
constexpr float kFinishHalfWidth = 0.5f;     // metres around the crate's centre, and below it
constexpr float kFinishHeight = 3.5f;        // metres above the crate's centre
constexpr float kFramePeriod = 0.1f;         // seconds per animation frame
constexpr float kSpinRate = 1.5707964f;      // radians per second, a quarter turn

void showFrame(SceneObject* object, Texture* frame) {
    auto* geometry = static_cast<Geometry*>(object);
    if (!geometry->model->meshes.empty()) {
        geometry->model->meshes[0]->texture = frame;
    }
}

}  // namespace

void Scene::update(float deltaTime) {
    // The world steps even while a run is over: boxes settle, nothing else moves.
    pxScene->simulate(deltaTime);
    pxScene->fetchResults(true);

    // R clears the result; the player goes on from where it stands.
    if (input().keyDown(window, GLFW_KEY_R)) {
        gameOver = false;
        gameWon = false;
    }
    if (gameWon || gameOver) {
        return;
    }

    for (const std::unique_ptr<SceneObject>& object : objects) {
        object->update(deltaTime);
    }

    // Monitor and water play their frames; the counters advance before use, so the
    // first advance shows frame 1.
    videoTimer += deltaTime;
    if (videoTimer > kFramePeriod) {
        ++crashFrameIndex;
        videoTimer = 0.0f;
        showFrame(monitor, crashFrames[crashFrameIndex % crashFrames.size()].get());
        ++waterFrameIndex;
        showFrame(water, waterFrames[waterFrameIndex % waterFrames.size()].get());
    }

    cube->update(deltaTime);
    if (camera->followMode) {
        camera->follow(player);
    }
    camera->update(deltaTime);

    spinningRock->modelMatrix = rotate(spinningRock->modelMatrix, deltaTime * kSpinRate, vec3(1.0f, 1.0f, 0.0f));

    // The finish box moves with the crate when it is pushed or falls.
    const vec3 p = player->getPosition();
    const vec3 c = objects[kFinishIndex]->getPosition();
    if (p.y < kFallHeight) {
        gameOver = true;
        return;
    }
    if (c.x - kFinishHalfWidth < p.x && p.x < c.x + kFinishHalfWidth && c.y - kFinishHalfWidth < p.y &&
        p.y < c.y + kFinishHeight && c.z - kFinishHalfWidth < p.z && p.z < c.z + kFinishHalfWidth) {
        gameWon = true;
    }
}

int Scene::advance(double frameTime, const std::function<void()>& afterEachStep) {
    if (!std::isfinite(frameTime) || frameTime < 0.0) {
        frameTime = 0.0;
    }
    stepAccumulator += std::min(frameTime, kMaxCatchUp);
    int steps = 0;
    while (stepAccumulator >= kStepTime) {
        snapshotPoses();
        update(static_cast<float>(kStepTime));
        stepAccumulator -= kStepTime;
        ++steps;
        if (afterEachStep) {
            afterEachStep();
        }
    }
    stepFraction = static_cast<float>(stepAccumulator / kStepTime);
    blendPoses(stepFraction);
    return steps;
}

void Scene::snapshotPoses() {
    for (const std::unique_ptr<SceneObject>& object : objects) {
        object->snapshotPose();
    }
    cube->snapshotPose();
    spinningRock->snapshotPose();
    camera->snapshotPose();
}

void Scene::blendPoses(float fraction) {
    for (const std::unique_ptr<SceneObject>& object : objects) {
        object->blendPose(fraction);
    }
    cube->blendPose(fraction);
    spinningRock->blendPose(fraction);
    camera->blendPose(fraction);
}

void Scene::onShapeHit(const physics::ControllerShapeHit& hit) {
    const char* name = hit.actor != nullptr ? hit.actor->getName() : nullptr;
    if (name != nullptr && std::strcmp(name, "Rock") == 0) {
        gameOver = true;
    }
}

}  // namespace quarn::scene
