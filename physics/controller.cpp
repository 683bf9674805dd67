#include "physics/controller.h"

#include "physics/actor.h"
#include "physics/bullet_convert.h"
#include "physics/engine.h"
#include "physics/material.h"
#include "physics/world.h"

#include <algorithm>
#include <cmath>

namespace quarn::physics {

namespace {

// A move slides along at most this many surfaces; more means it is wedged in a corner.
constexpr int kMaxSlideIterations = 10;
// Contacts whose normal is this close to perpendicular to the motion (cosine) do not block
// it: Bullet reports surfaces already touched as hits at distance 0 even for tangent motion.
constexpr float kTangentCosine = 1.0e-3f;
// Landing higher than the start by more than this (metres) counts as having climbed.
constexpr float kClimbTolerance = 1.0e-4f;
// Motion shorter than this (metres) is not swept at all.
constexpr float kNoMotion = 1.0e-7f;
// A character pushes a loose body it walks into up to its own speed, slower in proportion
// for a body heavier than itself: it leans into it with this weight (kilograms).
constexpr float kCharacterMass = 80.0f;
// Only a body ahead of the walk is pushed: the touch's normal within about 70° of it.
constexpr float kPushCosine = 0.35f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The closest hit of a capsule sweep, skipping the controller's own body, actors the
// filters leave out, and surfaces the motion does not push into.
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const btCollisionObject* self, const btVector3& from, const btVector3& to,
                  uint32_t queryFlags)
        : ClosestConvexResultCallback(from, to), self(self), direction((to - from).normalized()),
          queryFlags(queryFlags) {
        // Characters' bodies are in a filter group of their own (see the constructor).
        m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::CharacterFilter;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self || !object->hasContactResponse()) {
            return false;
        }
        const auto* actor = static_cast<const Actor*>(object->getUserPointer());
        if (actor != nullptr && !actor->getShapes().empty() &&
            (actor->getShapes().front()->getFlags() & kShapeSceneQuery) == 0) {
            return false;
        }
        const bool isStatic = object->isStaticObject() && !object->isKinematicObject();
        if ((isStatic && (queryFlags & kQueryStatic) == 0) || (!isStatic && (queryFlags & kQueryDynamic) == 0)) {
            return false;
        }
        return ClosestConvexResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        if (normal.dot(direction) > -kTangentCosine) {
            return m_closestHitFraction;
        }
        triangleIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    int triangleIndex = -1;

private:
    const btCollisionObject* self = nullptr;
    btVector3 direction;
    uint32_t queryFlags = 0;
};

}  // namespace

struct Controller::SweepHit {
    float fraction = 1.0f;             // of the swept motion
    float distance = 0.0f;             // metres travelled before the contact
    Vec3 direction{0.0f, 0.0f, 0.0f};  // unit direction of the sweep
    Vec3 normal{0.0f, 0.0f, 0.0f};     // surface normal, pointing at the capsule
    Vec3 point{0.0f, 0.0f, 0.0f};
    const btCollisionObject* object = nullptr;
    int triangleIndex = -1;
};

struct Controller::Attempt {
    Vec3 position{0.0f, 0.0f, 0.0f};
    CollisionFlags flags = 0;
    // Landed on a face too steep to walk, higher than where the move started.
    bool climbedSteepFace = false;
    // First contact with each object, in the order touched.
    std::vector<SweepHit> touched;

    void touch(const SweepHit& hit) {
        const bool known = std::any_of(touched.begin(), touched.end(),
                                       [&hit](const SweepHit& t) { return t.object == hit.object; });
        if (!known) {
            touched.push_back(hit);
        }
    }
};

bool CapsuleControllerDesc::isValid() const {
    const float upLength = glm::length(upDirection);
    return radius > 0.0f && height >= 0.0f && contactOffset > 0.0f && stepOffset >= 0.0f &&
           slopeLimit >= 0.0f && std::isfinite(position.x) && std::isfinite(position.y) &&
           std::isfinite(position.z) && std::fabs(upLength - 1.0f) < 1.0e-3f;
}

Controller::Controller(ControllerManager* manager, const CapsuleControllerDesc& desc)
    : manager(manager), position(desc.position), up(glm::normalize(desc.upDirection)),
      radius(desc.radius), height(desc.height), contactOffset(desc.contactOffset),
      stepOffset(desc.stepOffset), slopeLimit(desc.slopeLimit), nonWalkableMode(desc.nonWalkableMode),
      report(desc.reportCallback), userData(desc.userData) {
    // Bullet's capsule stands along its own +y axis; turn it onto the up direction.
    btVector3 capsuleAxis(0.0f, 1.0f, 0.0f);
    btVector3 upAxis = toBullet(up);
    upRotation = fromBullet(shortestArcQuatNormalize2(capsuleAxis, upAxis));

    // Sweeps use the capsule grown by the contact offset, so the real capsule comes to rest
    // that far from surfaces. The body has the same size.
    sweepShape = std::make_unique<btCapsuleShape>(radius + contactOffset, height);
    bodyShape = std::make_unique<btCapsuleShape>(radius + contactOffset, height);

    World* world = manager->getWorld();
    const Transform pose(Vec3(position), upRotation);
    actor = std::make_unique<RigidDynamic>(world->getPhysics(), pose);
    actor->setController(this);
    actor->body()->setCollisionShape(bodyShape.get());
    actor->setKinematic(true);
    if (desc.material != nullptr) {
        actor->body()->setFriction(desc.material->dynamicFriction);
        // Restitution above 1 would add energy to every box the character bumps.
        actor->body()->setRestitution(std::clamp(desc.material->restitution, 0.0f, 1.0f));
    }
    world->addActor(*actor);
    // The body stands for the character in the world but shoves nothing by contact: a
    // kinematic body would drive whatever it lands on or rises into with unlimited force.
    // Loose bodies are pushed by the walk itself instead (pushTouchedBodies), and other
    // characters' sweeps still see it.
    if (btBroadphaseProxy* proxy = actor->body()->getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = btBroadphaseProxy::CharacterFilter;
        proxy->m_collisionFilterMask = btBroadphaseProxy::CharacterFilter;
    }
    lastBodyPosition = pose.p;
}

Controller::~Controller() {
    if (actor->getWorld() != nullptr) {
        actor->getWorld()->removeActor(*actor);
    }
}

void Controller::release() { manager->releaseController(this); }

bool Controller::setPosition(const ExtendedVec3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return false;
    }
    position = p;
    syncBody();
    // A teleport gives the body no speed: nothing it lands next to is flung away.
    actor->body()->setInterpolationWorldTransform(actor->body()->getWorldTransform());
    return true;
}

ExtendedVec3 Controller::getFootPosition() const {
    const double below = 0.5 * height + radius + contactOffset;
    return position - ExtendedVec3(up) * below;
}

bool Controller::sweep(const Vec3& from, const Vec3& motion, const ControllerFilters& filters,
                       SweepHit& hit) const {
    const float length = glm::length(motion);
    if (length < kNoMotion) {
        return false;
    }
    const btQuaternion rotation = toBullet(upRotation);
    const btTransform start(rotation, toBullet(from));
    const btTransform end(rotation, toBullet(from + motion));
    SweepCallback callback(actor->body(), start.getOrigin(), end.getOrigin(), filters.queryFlags);
    manager->getWorld()->dynamicsWorld()->convexSweepTest(sweepShape.get(), start, end, callback, 0.0f);
    if (!callback.hasHit()) {
        return false;
    }
    hit.fraction = std::clamp(static_cast<float>(callback.m_closestHitFraction), 0.0f, 1.0f);
    hit.distance = hit.fraction * length;
    hit.direction = motion / length;
    hit.normal = glm::normalize(fromBullet(callback.m_hitNormalWorld));
    hit.point = fromBullet(callback.m_hitPointWorld);
    hit.object = callback.m_hitCollisionObject;
    hit.triangleIndex = callback.triangleIndex;
    return true;
}

bool Controller::isWalkable(const SweepHit& hit) const {
    // A rock or a capsule is rounded everywhere; its steepness says nothing about climbing.
    const int shapeType = hit.object->getCollisionShape()->getShapeType();
    if (shapeType == SPHERE_SHAPE_PROXYTYPE || shapeType == CAPSULE_SHAPE_PROXYTYPE) {
        return true;
    }
    return glm::dot(hit.normal, up) >= slopeLimit;
}

void Controller::runAttempt(const Vec3& displacement, float minDistance, bool useStepOffset,
                            const ControllerFilters& filters, Attempt& attempt) const {
    const Vec3 start(position);
    Vec3 pos = start;
    const float upPart = glm::dot(displacement, up);
    const Vec3 sidePart = displacement - upPart * up;
    const float sideLength = glm::length(sidePart);
    const float step = useStepOffset ? stepOffset : 0.0f;
    const float ownUp = std::max(upPart, 0.0f);
    SweepHit hit;

    // Up pass: the character's own rise plus the step, as far as it is free.
    float lifted = ownUp + step;
    if (lifted > 0.0f && sweep(pos, up * lifted, filters, hit)) {
        attempt.touch(hit);
        if (hit.distance < ownUp) {
            attempt.flags |= kCollisionUp;
        }
        lifted = hit.distance;
    }
    pos += up * lifted;
    const float stepUsed = lifted - std::min(lifted, ownUp);

    // Side pass: collide and slide.
    if (sideLength > minDistance) {
        const Vec3 intended = sidePart / sideLength;
        Vec3 remaining = sidePart;
        for (int i = 0; i < kMaxSlideIterations && glm::length(remaining) > minDistance; ++i) {
            if (!sweep(pos, remaining, filters, hit)) {
                pos += remaining;
                break;
            }
            attempt.touch(hit);
            attempt.flags |= kCollisionSides;
            pos += remaining * hit.fraction;
            remaining *= 1.0f - hit.fraction;
            Vec3 normal = hit.normal;
            if (!isWalkable(hit)) {
                // Slide along a steep face only sideways, so that sliding cannot climb it.
                normal -= glm::dot(normal, up) * up;
                const float horizontal = glm::length(normal);
                if (horizontal < kNoMotion) {
                    break;
                }
                normal /= horizontal;
            }
            remaining -= glm::dot(remaining, normal) * normal;
            if (glm::dot(remaining, intended) <= 0.0f) {
                break;
            }
        }
    }

    // Down pass: give back the step, carry out the fall, and probe one contact offset further
    // when not rising, so that a walk on the ground finds it again.
    const float descent = stepUsed + std::max(-upPart, 0.0f);
    const float probe = upPart <= 0.0f ? contactOffset : 0.0f;
    if (descent + probe > 0.0f) {
        if (sweep(pos, -up * (descent + probe), filters, hit)) {
            attempt.touch(hit);
            pos -= up * hit.distance;
            if (!isWalkable(hit) && glm::dot(pos - start, up) > kClimbTolerance) {
                attempt.climbedSteepFace = true;
            }
            if (isWalkable(hit) || nonWalkableMode == NonWalkableMode::PreventClimbing) {
                attempt.flags |= kCollisionDown;
            } else {
                // A steep face holds nobody: the rest of the way down goes on along it.
                pos = slideDown(pos, hit, descent + probe - hit.distance, filters, attempt);
            }
        } else {
            pos -= up * descent;
        }
    }
    attempt.position = pos;
}

Vec3 Controller::slideDown(Vec3 pos, SweepHit hit, float remainingDrop, const ControllerFilters& filters,
                           Attempt& attempt) const {
    // What is left of the fall, carried along the face it met (all of it for a character
    // already resting there).
    Vec3 remaining = -up * remainingDrop;
    for (int i = 0; i < kMaxSlideIterations; ++i) {
        remaining -= glm::dot(remaining, hit.normal) * hit.normal;
        if (glm::length(remaining) < kNoMotion || glm::dot(remaining, up) >= 0.0f) {
            break;
        }
        if (!sweep(pos, remaining, filters, hit)) {
            pos += remaining;
            break;
        }
        attempt.touch(hit);
        pos += remaining * hit.fraction;
        remaining *= 1.0f - hit.fraction;
        if (isWalkable(hit)) {
            // Slid onto ground that holds: the character stands there.
            attempt.flags |= kCollisionDown;
            break;
        }
    }
    return pos;
}

CollisionFlags Controller::move(const Vec3& displacement, float minDistance, float elapsedTime,
                                const ControllerFilters& filters) {
    if (!finite(displacement)) {
        return 0;
    }
    const float upPart = glm::dot(displacement, up);
    const bool sideMove = glm::length(displacement - upPart * up) > minDistance;

    Attempt attempt;
    runAttempt(displacement, minDistance, sideMove && stepOffset > 0.0f, filters, attempt);
    if (attempt.climbedSteepFace) {
        // The step carried the character onto a face it may not climb: walk without it.
        Attempt flat;
        runAttempt(displacement, minDistance, false, filters, flat);
        attempt = std::move(flat);
    }

    // Only a character with its feet on the ground (after its last move) has anything to
    // push from: one rising or falling past a body does not shove it.
    const bool footing = (lastFlags & kCollisionDown) != 0;
    position = ExtendedVec3(attempt.position);
    lastFlags = attempt.flags;
    reportTouches(attempt);
    if (footing) {
        pushTouchedBodies(attempt, displacement, elapsedTime);
    }
    syncBody();
    return attempt.flags;
}

void Controller::pushTouchedBodies(const Attempt& attempt, const Vec3& displacement, float elapsedTime) {
    const Vec3 sideways = displacement - glm::dot(displacement, up) * up;
    const float length = glm::length(sideways);
    if (!(elapsedTime > 0.0f) || length <= kNoMotion) {
        return;
    }
    const Vec3 way = sideways / length;
    const float speed = length / elapsedTime;
    for (const SweepHit& touched : attempt.touched) {
        auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(touched.object));
        if (body == nullptr || body->isStaticOrKinematicObject() || !(body->getInvMass() > 0.0f)) {
            continue;
        }
        // The normal points at the capsule: a body ahead has it against the walk.
        if (glm::dot(-touched.normal, way) < kPushCosine) {
            continue;
        }
        const float target = speed * std::min(1.0f, kCharacterMass * body->getInvMass());
        btVector3 velocity = body->getLinearVelocity();
        const float along = velocity.dot(toBullet(way));
        if (along < target) {
            velocity += toBullet(way) * (target - along);
            body->setLinearVelocity(velocity);
            body->activate(true);
        }
    }
}

void Controller::reportTouches(const Attempt& attempt) {
    if (report == nullptr) {
        return;
    }
    for (const SweepHit& touched : attempt.touched) {
        auto* other = static_cast<Actor*>(touched.object->getUserPointer());
        ControllerHit base;
        base.controller = this;
        base.worldPos = ExtendedVec3(touched.point);
        base.worldNormal = touched.normal;
        base.dir = touched.direction;
        base.length = touched.distance;
        if (other != nullptr && other->getController() != nullptr) {
            ControllersHit hit;
            static_cast<ControllerHit&>(hit) = base;
            hit.other = other->getController();
            report->onControllerHit(hit);
            continue;
        }
        ControllerShapeHit hit;
        static_cast<ControllerHit&>(hit) = base;
        hit.actor = other;
        hit.shape = other != nullptr && !other->getShapes().empty() ? other->getShapes().front() : nullptr;
        hit.triangleIndex = touched.triangleIndex >= 0 ? static_cast<uint32_t>(touched.triangleIndex) : 0xffffffffu;
        report->onShapeHit(hit);
    }
}

void Controller::syncBody() {
    btRigidBody* body = actor->body();
    const btTransform pose(toBullet(upRotation), toBullet(Vec3(position)));
    // Someone else put the body elsewhere (the game does once, at the origin): start from
    // here, or Bullet would derive a huge velocity from the jump back.
    if (fromBullet(body->getWorldTransform().getOrigin()) != lastBodyPosition) {
        body->setInterpolationWorldTransform(pose);
    }
    // Bullet reads the motion state at the next step and derives the body's velocity from it.
    body->setWorldTransform(pose);
    body->getMotionState()->setWorldTransform(pose);
    if (actor->getWorld() != nullptr) {
        actor->getWorld()->dynamicsWorld()->updateSingleAabb(body);
    }
    lastBodyPosition = Vec3(position);
}

ControllerManager::ControllerManager(World* world, bool lockingEnabled)
    : world(world), lockingEnabled(lockingEnabled) {}

ControllerManager::~ControllerManager() { controllers.clear(); }

Controller* ControllerManager::createController(const CapsuleControllerDesc& desc) {
    if (!desc.isValid()) {
        return nullptr;
    }
    controllers.push_back(std::make_unique<Controller>(this, desc));
    return controllers.back().get();
}

Controller* ControllerManager::getController(uint32_t index) const {
    return index < controllers.size() ? controllers[index].get() : nullptr;
}

void ControllerManager::release() { world->releaseControllerManager(this); }

void ControllerManager::releaseController(Controller* controller) {
    controllers.erase(std::remove_if(controllers.begin(), controllers.end(),
                                     [controller](const std::unique_ptr<Controller>& p) { return p.get() == controller; }),
                      controllers.end());
}

ControllerManager* createControllerManager(World& world, bool lockingEnabled) {
    return world.adoptControllerManager(std::make_unique<ControllerManager>(&world, lockingEnabled));
}

}  // namespace quarn::physics
