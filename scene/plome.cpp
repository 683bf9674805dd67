#include "scene/plome.h"

#include <GLFW/glfw3.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "physics/actor.h"
#include "physics/engine.h"
#include "scene/input.h"
#include "scene/light.h"

namespace quarn::scene {

namespace {

constexpr float kTurnRate = 1.5707964f;      // radians per second, a quarter turn
constexpr float kForwardSpeed = 10.0f;       // metres per second
constexpr float kBackwardSpeed = 7.5f;       // metres per second
constexpr float kJumpSpeed = 10.0f;          // metres per second, straight up
constexpr float kJumpTime = 0.5f;            // seconds of rise per jump
constexpr float kHangTime = 0.33f;           // seconds before rising again in the air
constexpr float kGravityStep = -0.981f;      // metres per update per second airborne
constexpr float kMinMoveDistance = 0.00001f; // metres
constexpr float kTurnSwingRate = 100.0f;     // degrees per second
constexpr float kForwardSwingRate = 250.0f;  // degrees per second, phase clear
constexpr float kReturnSwingRate = 175.0f;   // degrees per second, phase set
constexpr float kBackwardSwingRate = 150.0f; // degrees per second
constexpr float kSwingLimit = 50.0f;         // degrees
constexpr float kTurnSwingReset = 45.0f;     // degrees
// A landing is heard only after a real fall: walking over a bump loses the ground for an
// update or two at a crawl, a hop off a crest does not count as a jump's landing.
constexpr float kMinLandingAirTime = 0.15f;  // seconds off the ground
constexpr float kMinLandingSpeed = 2.0f;     // metres per second downwards
// A hero lost in the lake drops to the water at a fall's pace, then goes under slowly enough
// to be seen, until the head (1.3 m over the centre) is half a metre under. A winner comes
// down onto the crate at the same pace.
constexpr float kDropSpeed = 10.0f;          // metres per second
constexpr float kSinkSpeed = 1.5f;           // metres per second
constexpr float kHeadAboveCentre = 1.3f;     // metres
// The capsule's centre over the surface it stands on: radius, half the cylinder, the skin.
constexpr float kCentreAboveFeet = 1.35f;    // metres
constexpr float kSunkDepth = 0.5f;           // metres under the surface

// Where a limb's pivot sits in the body's frame, from its node origin's offset d to the
// body origin: the world y and z swap (the body's local z is world up), and a fixed
// correction moves hands and legs out to the shoulder and hip.
vec3 limbOffset(const Geometry& limb, const vec3& body, float correction) {
    const vec3 d = limb.getPosition() - body;
    return vec3(d.x + correction, d.z, d.y);
}

void setLimbMaterial(Geometry& limb) {
    if (limb.model->meshes.empty()) {
        return;
    }
    Material& material = limb.model->meshes[0]->material;
    material.ambient = vec3(0.8f);
    material.diffuse = vec3(0.8f);
    material.specular = vec3(0.65f);
    material.shininess = 10.0f;
}

// The quaternion of a rotation matrix's upper 3x3.
physics::Quat rotationOf(const mat4& m) {
    const glm::quat q = glm::quat_cast(glm::mat3(m));
    return physics::Quat(q.x, q.y, q.z, q.w);
}

}  // namespace

Plome::Plome(Shader* shader, GLFWwindow* window, const std::string& levelFile, Texture* texture,
             physics::Physics* physics, physics::ControllerManager* manager,
             physics::ControllerHitReport* hitReport, const mat4& matrix)
    : Geometry(shader, window, levelFile, "PlomeBody", texture, matrix),
      leftHand(shader, window, levelFile, "LeftHand", texture, mat4(1.0f)),
      rightHand(shader, window, levelFile, "RightHand", texture, mat4(1.0f)),
      leftLeg(shader, window, levelFile, "LeftLeg", texture, mat4(1.0f)),
      rightLeg(shader, window, levelFile, "RightLeg", texture, mat4(1.0f)) {
    const vec3 body = getPosition();
    leftHandOffset = limbOffset(leftHand, body, 0.7f);
    rightHandOffset = limbOffset(rightHand, body, 0.7f);
    leftLegOffset = limbOffset(leftLeg, body, 1.25f);
    rightLegOffset = limbOffset(rightLeg, body, -1.25f);

    // The capsule: 2 m wide and 2.6 m tall, its centre at the body's origin.
    physics::CapsuleControllerDesc desc;
    desc.position = physics::ExtendedVec3(body.x, body.y, body.z);
    desc.upDirection = physics::Vec3(0.0f, 1.0f, 0.0f);
    desc.slopeLimit = std::cos(3.14159265f / 4.0f);
    desc.contactOffset = 0.05f;
    desc.stepOffset = 1.0f;
    desc.reportCallback = hitReport;
    desc.material = physics->createMaterial(10.0f, 10.0f, 10.0f);
    desc.radius = 1.0f;
    desc.height = 0.6f;
    desc.climbingMode = physics::CapsuleClimbingMode::Easy;
    // Off the walkable top the ridge falls away in a wall too steep to stand on: the hero
    // who gets onto it slides down into the lake instead of hanging there half in the water.
    desc.nonWalkableMode = physics::NonWalkableMode::PreventClimbingAndForceSliding;
    controller = manager->createController(desc);
    if (controller != nullptr) {
        controllerActor = controller->getActor();
        controllerActor->setGlobalPose(physics::Transform(vec3(matrix[3]), rotationOf(matrix)), true);
    }

    for (Geometry* limb : {&leftHand, &rightHand, &leftLeg, &rightLeg}) {
        setLimbMaterial(*limb);
    }
    poseLimbs();
    startMatrix = modelMatrix;
    previousY = getPosition().y;
    snapshotPose();
}

void Plome::returnToStart() {
    modelMatrix = startMatrix;
    direction = vec3(0.0f, 0.0f, -1.0f);
    motion = PlomeMotion();
    if (controller != nullptr) {
        const vec3 p = getPosition();
        controller->setPosition(physics::ExtendedVec3(p.x, p.y, p.z));
    }
    poseLimbs();
    // A new start is no landing and no step.
    wasJumping = false;
    wasOnGround = true;
    airTime = 0.0f;
    descentSpeed = 0.0f;
    previousY = getPosition().y;
    snapshotPose();
}

void Plome::standAt(const vec3& position, const vec3& facing) {
    const vec3 way = glm::normalize(vec3(facing.x, 0.0f, facing.z));
    // The start faces -z; a turn by angle a anticlockwise seen from above faces (-sin a, -cos a).
    const float angle = std::atan2(-way.x, -way.z);
    modelMatrix = startMatrix;
    modelMatrix[3] = vec4(position, 1.0f);
    modelMatrix = rotate(modelMatrix, angle, vec3(0.0f, 0.0f, 1.0f));
    direction = way;
    motion = PlomeMotion();
    if (controller != nullptr) {
        controller->setPosition(physics::ExtendedVec3(position.x, position.y, position.z));
    }
    poseLimbs();
    // Put down, not landed: no landing sound and no step.
    wasJumping = false;
    wasOnGround = true;
    airTime = 0.0f;
    descentSpeed = 0.0f;
    previousY = position.y;
    snapshotPose();
}

Plome::~Plome() {
    if (controller != nullptr) {
        controller->release();
    }
}

void Plome::standOn(float surfaceY, float deltaTime) {
    // Standing at rest: no key moves, the limbs hang straight.
    motion.walking = false;
    motion.turning = false;
    motion.jumping = false;
    motion.armSwing = 0.0f;
    motion.legSwing = 0.0f;
    motion.turnSwing = 0.0f;
    const vec3 p = getPosition();
    const float target = surfaceY + kCentreAboveFeet;
    const float reach = kDropSpeed * deltaTime;
    const float y = p.y > target ? std::max(target, p.y - reach) : std::min(target, p.y + reach);
    setPosition(p.x, y, p.z);
    if (controller != nullptr) {
        controller->setPosition(physics::ExtendedVec3(p.x, y, p.z));
    }
    poseLimbs();
    previousY = y;
}

void Plome::sinkInto(float waterY, float deltaTime) {
    const vec3 p = getPosition();
    const float lowestY = waterY - kSunkDepth - kHeadAboveCentre;
    if (!(p.y > lowestY)) {
        return;
    }
    const float speed = p.y > waterY ? kDropSpeed : kSinkSpeed;
    const float y = std::max(lowestY, p.y - speed * deltaTime);
    setPosition(p.x, y, p.z);
    if (controller != nullptr) {
        controller->setPosition(physics::ExtendedVec3(p.x, y, p.z));
    }
    poseLimbs();
    previousY = y;
}

physics::CollisionFlags Plome::move(const vec3& displacement, float deltaTime) {
    return controller->move(displacement, kMinMoveDistance, deltaTime);
}

void Plome::turn(float angle) {
    // The body's local z axis is the world's up.
    modelMatrix = rotate(modelMatrix, angle, vec3(0.0f, 0.0f, 1.0f));
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    direction = glm::normalize(vec3(direction.x * c + direction.z * s, direction.y, direction.z * c - direction.x * s));
    motion.turning = true;
}

void Plome::update(float deltaTime) {
    // The arrow keys and SPACE, or the gamepad's stick, D-pad and south button.
    const bool right = actionDown(window, Action::TurnRight);
    const bool left = actionDown(window, Action::TurnLeft);
    const bool up = actionDown(window, Action::WalkForward);
    const bool down = actionDown(window, Action::WalkBackward);
    const bool space = actionDown(window, Action::Jump);

    motion.walking = false;
    motion.turning = false;
    motion.jumping = false;
    physics::CollisionFlags flags = 0;

    // Turning: RIGHT before LEFT, so both together cancel.
    if (right) {
        turn(-kTurnRate * deltaTime);
        motion.turnSwing -= kTurnSwingRate * deltaTime;
    }
    if (left) {
        turn(kTurnRate * deltaTime);
        motion.turnSwing += kTurnSwingRate * deltaTime;
    }

    if (up && controller != nullptr) {
        flags = move(direction * kForwardSpeed * deltaTime, deltaTime);
        motion.walking = true;
        if (motion.swingPhase) {
            motion.armSwing -= kReturnSwingRate * deltaTime;
            motion.legSwing += kReturnSwingRate * deltaTime;
        } else {
            motion.armSwing += kForwardSwingRate * deltaTime;
            motion.legSwing -= kForwardSwingRate * deltaTime;
        }
    }
    if (down && controller != nullptr) {
        flags = move(direction * -kBackwardSpeed * deltaTime, deltaTime);
        motion.walking = true;
        const float swing = kBackwardSwingRate * deltaTime;
        if (motion.swingPhase) {
            motion.armSwing += swing;
            motion.legSwing -= swing;
        } else {
            motion.armSwing -= swing;
            motion.legSwing += swing;
        }
    }
    if (space && controller != nullptr && motion.jumpTime > 0.0f) {
        motion.jumpTime -= deltaTime;
        if (motion.jumpTime <= 0.0f) {
            motion.hangTime = kHangTime;
        }
        motion.fallTime = deltaTime;
        flags = move(vec3(0.0f, kJumpSpeed * deltaTime, 0.0f), deltaTime);
        motion.jumping = true;
    }

    // Ground test on the last key move: only a move that ended exactly on the ground
    // counts; everything else falls.
    bool touchedGround = (flags & physics::kCollisionDown) != 0;
    if (flags == physics::kCollisionDown) {
        motion.jumpTime = kJumpTime;
        motion.hangTime = 0.0f;
        motion.fallTime = 1.0f;
    } else if (controller != nullptr) {
        motion.fallTime += deltaTime;
        if (motion.hangTime > 0.0f) {
            motion.hangTime -= deltaTime;
        }
        // The rules ignore where the fall stopped; the landing sound needs it.
        const physics::CollisionFlags fallFlags =
            move(vec3(0.0f, kGravityStep * motion.fallTime, 0.0f), deltaTime);
        touchedGround = touchedGround || (fallFlags & physics::kCollisionDown) != 0;
        if (motion.hangTime <= 0.0f && !motion.jumping) {
            motion.hangTime = 0.0f;
            motion.jumpTime = kJumpTime;
        }
    }

    // The body's origin is the capsule's centre; the rotation keeps the turns.
    if (controller != nullptr) {
        const physics::ExtendedVec3 p = controller->getPosition();
        setPosition(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }

    bool swung = false;
    if (std::fabs(motion.armSwing) > kSwingLimit || std::fabs(motion.legSwing) > kSwingLimit) {
        motion.armSwing = motion.armSwing > 0.0f ? kSwingLimit : -kSwingLimit;
        motion.legSwing = motion.legSwing > 0.0f ? kSwingLimit : -kSwingLimit;
        motion.swingPhase = !motion.swingPhase;
        swung = true;
    }
    recordEvents(swung, touchedGround, deltaTime);
    if (std::fabs(motion.turnSwing) > kSwingLimit) {
        motion.turnSwing = motion.turnSwing > 0.0f ? kTurnSwingReset : -kTurnSwingReset;
    }

    poseLimbs();
    if (motion.jumping) {
        return;
    }
    if (motion.walking) {
        for (Geometry* hand : {&leftHand, &rightHand}) {
            hand->modelMatrix = rotate(hand->modelMatrix, motion.armSwing * kDegToRad, vec3(1.0f, 0.0f, 0.0f));
        }
        for (Geometry* leg : {&leftLeg, &rightLeg}) {
            leg->modelMatrix = rotate(leg->modelMatrix, motion.legSwing * kDegToRad, vec3(1.0f, 0.0f, 0.0f));
        }
    } else if (motion.turning) {
        for (Geometry* limb : {&leftHand, &rightHand, &leftLeg, &rightLeg}) {
            limb->modelMatrix = rotate(limb->modelMatrix, motion.turnSwing * kDegToRad, vec3(0.0f, 0.0f, 1.0f));
        }
    } else {
        motion.armSwing = 0.0f;
        motion.legSwing = 0.0f;
        motion.turnSwing = 0.0f;
    }
}

// A limb swing that ends on the ground sets a foot down; a jump move after none starts a
// rise; the first update on the ground after a fall lands, as hard as the last descent.
void Plome::recordEvents(bool swung, bool touchedGround, float deltaTime) {
    const float y = getPosition().y;
    if (touchedGround) {
        if (!wasOnGround && airTime >= kMinLandingAirTime && descentSpeed >= kMinLandingSpeed && events != nullptr) {
            events->push_back({GameEventType::Land, getPosition(), descentSpeed});
        }
        airTime = 0.0f;
        descentSpeed = 0.0f;
    } else {
        airTime += deltaTime;
        descentSpeed = deltaTime > 0.0f ? std::max(0.0f, (previousY - y) / deltaTime) : 0.0f;
    }
    if (events != nullptr) {
        if (motion.jumping && !wasJumping) {
            events->push_back({GameEventType::Jump, getPosition(), 0.0f});
        }
        if (swung && motion.walking && !motion.jumping && touchedGround) {
            events->push_back({GameEventType::Step, getPosition(), 0.0f});
        }
    }
    wasOnGround = touchedGround;
    wasJumping = motion.jumping;
    previousY = y;
}

// Each limb takes the body's rotation, placed at its offset in the body's frame.
void Plome::poseLimbs() {
    const struct {
        Geometry* limb;
        vec3 offset;
    } limbs[] = {
        {&leftHand, leftHandOffset},
        {&rightHand, rightHandOffset},
        {&leftLeg, leftLegOffset},
        {&rightLeg, rightLegOffset},
    };
    for (const auto& entry : limbs) {
        entry.limb->modelMatrix = modelMatrix;
        entry.limb->modelMatrix[3] = modelMatrix * vec4(entry.offset, 1.0f);
    }
}

void Plome::snapshotPose() {
    Geometry::snapshotPose();
    for (Geometry* limb : {&leftHand, &rightHand, &leftLeg, &rightLeg}) {
        limb->snapshotPose();
    }
}

void Plome::blendPose(float fraction) {
    Geometry::blendPose(fraction);
    for (Geometry* limb : {&leftHand, &rightHand, &leftLeg, &rightLeg}) {
        limb->blendPose(fraction);
    }
}

void Plome::draw(Shader* shader) {
    rightHand.draw(shader);
    leftHand.draw(shader);
    leftLeg.draw(shader);
    rightLeg.draw(shader);
    Geometry::draw(shader);
}

}  // namespace quarn::scene
