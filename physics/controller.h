// The capsule character controller: a kinematic capsule moved by sweeps, not by forces,
// with collision flags and a hit report. The manager is made per world and owned by it;
// the manager owns its controllers (each released by its own release()).
#pragma once

#include "physics/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCapsuleShape;

namespace quarn::physics {

class Actor;
class Controller;
class Material;
class RigidDynamic;
class Shape;
class World;

// What a move ran into: sides (1), above (2), below (4).
enum CollisionFlag : uint32_t {
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};
using CollisionFlags = uint32_t;

// Which actors a move sweeps against: static (1), dynamic (2); pre-filter (4) is accepted
// and has no filter to call.
enum QueryFlag : uint32_t {
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
};

struct ControllerFilters {
    uint32_t queryFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
};

// Passed to the hit report for each shape a move touched.
struct ControllerHit {
    Controller* controller = nullptr;
    ExtendedVec3 worldPos{0.0, 0.0, 0.0};  // contact point
    Vec3 worldNormal{0.0f, 0.0f, 0.0f};    // surface normal at the contact, pointing at the capsule
    Vec3 dir{0.0f, 0.0f, 0.0f};            // unit direction of the sweep that found it
    float length = 0.0f;                   // distance travelled along dir before the contact, metres
};

struct ControllerShapeHit : ControllerHit {
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    uint32_t triangleIndex = 0xffffffffu;  // for triangle meshes, else all ones
};

struct ControllersHit : ControllerHit {
    Controller* other = nullptr;
};

struct ControllerObstacleHit : ControllerHit {
    const void* userData = nullptr;
};

// Receives a move's contacts synchronously, inside Controller::move.
class ControllerHitReport {
public:
    virtual ~ControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
    virtual void onObstacleHit(const ControllerObstacleHit& hit) = 0;
};

// How the capsule's rounded bottom meets step edges; both behave the same here.
enum class CapsuleClimbingMode { Easy, Constrained };
// PreventClimbing stops on steep faces and lets a character rest on them;
// PreventClimbingAndForceSliding also lets nobody rest on one: a character on a face steeper
// than the slope limit slides down it, and the face does not count as ground (no DOWN).
enum class NonWalkableMode { PreventClimbing, PreventClimbingAndForceSliding };

struct CapsuleControllerDesc {
    ExtendedVec3 position{0.0, 0.0, 0.0};  // capsule centre
    Vec3 upDirection{0.0f, 1.0f, 0.0f};
    float slopeLimit = 0.707f;     // cosine of the steepest walkable slope
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    float contactOffset = 0.1f;    // skin kept between capsule and surfaces, metres
    float stepOffset = 0.5f;       // highest step climbed without jumping, metres
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    ControllerHitReport* reportCallback = nullptr;
    Material* material = nullptr;
    void* userData = nullptr;
    float radius = 0.0f;           // metres
    float height = 0.0f;           // distance between the two sphere centres, metres
    CapsuleClimbingMode climbingMode = CapsuleClimbingMode::Easy;
    NonWalkableMode nonWalkableMode = NonWalkableMode::PreventClimbing;

    // Positive radius, non-negative height and offsets, positive contact offset, unit up.
    bool isValid() const;
};

class ControllerManager;

class Controller {
public:
    Controller(ControllerManager* manager, const CapsuleControllerDesc& desc);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Moves the capsule by displacement (metres), colliding and sliding; minDistance stops
    // the slide once the rest is shorter; elapsedTime is accepted for the caller's
    // bookkeeping. Reports touched shapes to the hit report before returning.
    CollisionFlags move(const Vec3& displacement, float minDistance, float elapsedTime,
                        const ControllerFilters& filters = ControllerFilters());

    ExtendedVec3 getPosition() const { return position; }
    // Teleports the capsule centre without collision; false for a non-finite position.
    bool setPosition(const ExtendedVec3& p);
    // Foot position: the bottom of the capsule less the contact offset.
    ExtendedVec3 getFootPosition() const;
    Vec3 getUpDirection() const { return up; }
    float getRadius() const { return radius; }
    float getHeight() const { return height; }
    float getContactOffset() const { return contactOffset; }
    float getStepOffset() const { return stepOffset; }
    void setStepOffset(float offset) { stepOffset = offset; }
    float getSlopeLimit() const { return slopeLimit; }
    CollisionFlags getLastFlags() const { return lastFlags; }
    void* getUserData() const { return userData; }

    // The kinematic body that pushes dynamic bodies. Setting its pose moves only the body;
    // the next move puts it back on the capsule.
    RigidDynamic* getActor() const { return actor.get(); }
    ControllerManager* getManager() const { return manager; }
    // Removes the controller and its body from the world and frees it.
    void release();

private:
    struct SweepHit;
    struct Attempt;
    void runAttempt(const Vec3& displacement, float minDistance, bool useStepOffset,
                    const ControllerFilters& filters, Attempt& attempt) const;
    bool sweep(const Vec3& from, const Vec3& motion, const ControllerFilters& filters,
               SweepHit& hit) const;
    bool isWalkable(const SweepHit& hit) const;
    // Carries a fall that met the steep face of hit on down along it until ground that holds
    // (DOWN) or the drop is spent; returns where it ends.
    Vec3 slideDown(Vec3 pos, SweepHit hit, float remainingDrop, const ControllerFilters& filters,
                   Attempt& attempt) const;
    void reportTouches(const Attempt& attempt);
    // Loose bodies in the way of the move's sideways part are pushed along.
    void pushTouchedBodies(const Attempt& attempt, const Vec3& displacement, float elapsedTime);
    void syncBody();

    ControllerManager* manager = nullptr;
    ExtendedVec3 position{0.0, 0.0, 0.0};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Quat upRotation;  // turns the capsule's own +y axis onto up
    float radius = 0.0f;
    float height = 0.0f;
    float contactOffset = 0.0f;
    float stepOffset = 0.0f;
    float slopeLimit = 0.0f;
    NonWalkableMode nonWalkableMode = NonWalkableMode::PreventClimbing;
    ControllerHitReport* report = nullptr;
    void* userData = nullptr;
    CollisionFlags lastFlags = 0;
    // Where the body was last put by a move; a different pose means someone else set it.
    Vec3 lastBodyPosition{0.0f, 0.0f, 0.0f};
    std::unique_ptr<btCapsuleShape> sweepShape;  // radius + contact offset
    std::unique_ptr<btCapsuleShape> bodyShape;   // the body: radius + contact offset as well
    std::unique_ptr<RigidDynamic> actor;
};

class ControllerManager {
public:
    ControllerManager(World* world, bool lockingEnabled);
    ~ControllerManager();
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Null for an invalid descriptor.
    Controller* createController(const CapsuleControllerDesc& desc);
    uint32_t getNbControllers() const { return static_cast<uint32_t>(controllers.size()); }
    Controller* getController(uint32_t index) const;
    World* getWorld() const { return world; }
    void release();

    // Layer-internal.
    void releaseController(Controller* controller);

private:
    World* world = nullptr;
    bool lockingEnabled = false;
    std::vector<std::unique_ptr<Controller>> controllers;
};

// The world keeps the manager; null only if the world is missing.
ControllerManager* createControllerManager(World& world, bool lockingEnabled);

}  // namespace quarn::physics
