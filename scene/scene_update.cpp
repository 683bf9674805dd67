// The game's fixed step, the frame's run of steps, a new run from the start, and the
// rock-contact rule.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "gfx/model.h"
#include "physics/actor.h"
#include "physics/world.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn::scene {

namespace {

constexpr float kFallHeight = -1.1f;         // metres: below this the player has fallen off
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
    // The records' writes are done off the game's thread: how they went is taken in here,
    // once a step, paused or not. A new best another copy had beaten on disk keeps no ghost.
    if (run.takeWriteOutcomes()) {
        ghost.forgetWin();
    }

    // Paused, nothing moves, not even the world: the picture stays as it was, and a key
    // tapped meanwhile is dropped instead of acting after the pause.
    if (!run.stepping()) {
        discardMoveActions(window);
        return;
    }

    // The run keeps how it stood before the step: held R re-ends a run in every update, but
    // a run that ends is heard once.
    run.beginStep();
    applyRules(deltaTime);
    ghost.afterStep(*player, gameWon, run.clock().started());
    recordOutcome(run.endStep(&ghost.recording.run()));
}

void Scene::recordOutcome(const trial::Run::StepEnd& end) {
    switch (end.loss) {
        case trial::Run::Loss::Rock:
            events.push_back({GameEventType::Crash, rockHitPosition, 0.0f});
            break;
        case trial::Run::Loss::Crate: {
            const vec3 c = objects[kFinishIndex]->getPosition();
            const float lake = water != nullptr ? water->getPosition().y : c.y;
            events.push_back({GameEventType::Splash, vec3(c.x, lake, c.z), 0.0f});
            break;
        }
        case trial::Run::Loss::Fall: {
            const vec3 p = player->getPosition();
            const float lake = water != nullptr ? water->getPosition().y : p.y;
            events.push_back({GameEventType::Splash, vec3(p.x, lake, p.z), 0.0f});
            break;
        }
        case trial::Run::Loss::None:
            break;
    }
    if (end.won) {
        events.push_back({GameEventType::Win, player->getPosition(), 0.0f});
    }
    if (end.newBest) {
        ghost.keepWin();
    }
    // The run's first result keeps it as the last run: a loss first marks where it came.
    if (end.loss != trial::Run::Loss::None) {
        ghost.recording.markLoss();
    }
    if (end.won || end.loss != trial::Run::Loss::None) {
        lastRun.keep(ghost.recording.run());
    }
}

void Scene::applyRules(float deltaTime) {
    // The world steps even while a run is over: boxes settle, nothing else moves.
    pxScene->simulate(deltaTime);
    pxScene->fetchResults(true);

    // R clears the result; the player goes on from where it stands, or after a fall from
    // where he last stood on the track.
    if (actionDown(window, Action::ClearResult)) {
        if (const std::optional<trial::TrackSpot> spot = run.pressRetry()) {
            backOnTrack(*spot);
        }
        hitRock = nullptr;
    }
    if (run.over()) {
        settleAfterResult(deltaTime);
        // Nothing can move: a key tapped now must not act when the run goes on.
        discardMoveActions(window);
        return;
    }

    const vec3 heroBefore = player->getPosition();
    for (const std::unique_ptr<SceneObject>& object : objects) {
        object->update(deltaTime);
    }
    run.move(player->askedToMove(), heroBefore, player->getPosition());
    if (player->onGround()) {
        run.standOnGround(player->getPosition(), player->getOrientation());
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
        camera->follow(player, deltaTime);
    }
    camera->update(deltaTime);
    decorationFade.update(*camera, *player, deltaTime, standsOffTheWinSpot());

    spinningRock->modelMatrix = rotate(spinningRock->modelMatrix, deltaTime * kSpinRate, vec3(1.0f, 1.0f, 0.0f));

    // The finish box moves with the crate when it is pushed or falls.
    const vec3 p = player->getPosition();
    const vec3 c = objects[kFinishIndex]->getPosition();
    if (p.y < kFallHeight) {
        run.fall();
        return;
    }
    if (c.y < kFallHeight) {
        run.loseCrate();
        return;
    }
    if (c.x - kFinishHalfWidth < p.x && p.x < c.x + kFinishHalfWidth && c.y - kFinishHalfWidth < p.y &&
        p.y < c.y + kFinishHeight && c.z - kFinishHalfWidth < p.z && p.z < c.z + kFinishHalfWidth) {
        run.reachFinish();
    }
}

bool Scene::standsOffTheWinSpot() const {
    if (gameOver || gameWon) {
        return false;
    }
    // The capsule's round foot can rest on the crate's edge with its centre off the lid:
    // on the crate, yet outside the finish box.
    const vec3 p = player->getPosition();
    const vec3 c = objects[kFinishIndex]->getPosition();
    const float reach = kCrateHalfExtent + kHeroRadius;
    return std::fabs(p.x - c.x) < reach && std::fabs(p.z - c.z) < reach && p.y > c.y + kCrateHalfExtent + 0.5f &&
           p.y < c.y + kFinishHeight;
}

WinSpotWay Scene::wayToTheWinSpot() const {
    if (!standsOffTheWinSpot()) {
        return WinSpotWay::None;
    }
    const vec3 p = player->getPosition();
    const vec3 c = objects[kFinishIndex]->getPosition();
    const vec3 toSpot(c.x - p.x, 0.0f, c.z - p.z);
    const vec3 facing = player->getOrientation();
    // A quarter turn anticlockwise seen from above: facing -z, the hero's left is -x.
    const vec3 left(facing.z, 0.0f, -facing.x);
    const float ahead = glm::dot(toSpot, facing);
    const float leftwards = glm::dot(toSpot, left);
    if (std::fabs(ahead) >= std::fabs(leftwards)) {
        return ahead > 0.0f ? WinSpotWay::Ahead : WinSpotWay::Behind;
    }
    return leftwards > 0.0f ? WinSpotWay::Left : WinSpotWay::Right;
}

void Scene::settleAfterResult(float deltaTime) {
    const vec3 p = player->getPosition();
    if (gameOver && p.y < kFallHeight && water != nullptr) {
        player->sinkInto(water->getPosition().y, deltaTime);
    } else if (gameWon && !gameOver) {
        player->standOn(objects[kFinishIndex]->getPosition().y + kCrateHalfExtent, deltaTime);
    }
}

void Scene::backOnTrack(const trial::TrackSpot& spot) {
    player->standAt(spot.position, spot.facing);
    pxScene->forgetContacts(*player->controllerActor);
    // The camera is behind him at once, as after ENTER, and neither is drawn sliding there.
    camera->follow(player);
    camera->follow(player);
    camera->snapshotPose();
}

void Scene::rememberStart() {
    bodyStarts.clear();
    auto* crate = static_cast<Geometry*>(objects[kFinishIndex].get());
    for (physics::RigidDynamic* actor : {cube->actor, crate->dynamicActor}) {
        if (actor != nullptr) {
            bodyStarts.push_back({actor, actor->getGlobalPose(), actor->getLinearVelocity(),
                                  actor->getAngularVelocity()});
        }
    }
    spinningRockStart = spinningRock->modelMatrix;
}

void Scene::startNewRun() {
    player->returnToStart();
    for (const BodyStart& start : bodyStarts) {
        start.actor->setGlobalPose(start.pose, true);
        start.actor->setLinearVelocity(start.linearVelocity);
        start.actor->setAngularVelocity(start.angularVelocity);
        pxScene->forgetContacts(*start.actor);
    }
    pxScene->forgetContacts(*player->controllerActor);
    // The drawn boxes take their bodies' poses now, not one step later.
    cube->update(0.0f);
    objects[kFinishIndex]->update(0.0f);
    spinningRock->modelMatrix = spinningRockStart;

    run.pressNewRun();
    hitRock = nullptr;
    ghost.startRun(*player);
    lastRun.startRun();
    decorationFade.reset();

    // Twice: the first puts the eye behind the hero, the second aims it from there.
    camera->follow(player);
    camera->follow(player);
    // Everything is drawn where it now stands, not sliding there from where it was.
    snapshotPoses();
    blendPoses(0.0f);
}

int Scene::advance(double frameTime, const std::function<void()>& afterEachStep, double inputClock) {
    if (!std::isfinite(frameTime) || frameTime < 0.0) {
        frameTime = 0.0;
    }
    stepAccumulator += std::min(frameTime, kMaxCatchUp);
    // The steps due and what they leave over, counted as the loop below subtracts.
    int due = 0;
    double left = stepAccumulator;
    while (left >= kStepTime) {
        left -= kStepTime;
        ++due;
    }
    // The real time the steps stand for on the input clock: from the last step's time to
    // the frame's end less what is left over. Usually that is exactly their game time; after
    // a frame longer than kMaxCatchUp it is more, and the steps share it out evenly, so that
    // no key held in it is lost and each is held for its share of the game's time.
    const double lastAt = inputClock - left;
    double firstAt = lastAt - (due - 1) * kStepTime;
    double spacing = kStepTime;
    if (due > 0 && inputClock >= 0.0 && inputStepTime >= 0.0 && inputStepTime < firstAt &&
        lastAt - inputStepTime <= kMaxInputSpan) {
        spacing = (lastAt - inputStepTime) / due;
        firstAt = inputStepTime + spacing;
    }
    int steps = 0;
    while (stepAccumulator >= kStepTime) {
        snapshotPoses();
        if (inputClock >= 0.0) {
            inputStepTime = steps + 1 == due ? lastAt : firstAt + steps * spacing;
            beginStepInput(inputStepTime);
        }
        update(static_cast<float>(kStepTime));
        endStepInput();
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
    ghost.snapshotPose();
    decorationFade.snapshot();
}

void Scene::blendPoses(float fraction) {
    for (const std::unique_ptr<SceneObject>& object : objects) {
        object->blendPose(fraction);
    }
    cube->blendPose(fraction);
    spinningRock->blendPose(fraction);
    camera->blendPose(fraction);
    ghost.blendPose(*player, fraction);
    decorationFade.blend(fraction);
}

void Scene::onShapeHit(const physics::ControllerShapeHit& hit) {
    const char* name = hit.actor != nullptr ? hit.actor->getName() : nullptr;
    if (name != nullptr && std::strcmp(name, "Rock") == 0) {
        if (run.touchRock()) {
            rockHitPosition = hit.actor->getGlobalPose().p;
            for (const std::unique_ptr<SceneObject>& object : objects) {
                const auto* rock = dynamic_cast<const Geometry*>(object.get());
                if (rock != nullptr && rock->staticActor == hit.actor) {
                    hitRock = rock;
                }
            }
        }
    }
}

}  // namespace quarn::scene
