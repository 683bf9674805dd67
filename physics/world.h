// A physics world: the actors that collide with each other, gravity and the step. Made by
// Physics::createWorld and owned by Physics (released with it or by release()); the game
// keeps a plain pointer (its pxScene).
#pragma once

#include "physics/types.h"

#include <map>
#include <memory>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;

namespace quarn::physics {

class Actor;
class Physics;
class ControllerManager;

// Where a step runs. Bullet steps on the calling thread, so the dispatcher only records
// the worker count the game asked for; "one worker and a blocking fetchResults" is exactly
// one stepSimulation(dt, 0) made inside fetchResults. Process-wide; release() frees one.
class CpuDispatcher {
public:
    explicit CpuDispatcher(uint32_t workerCount) : workerCount(workerCount) {}
    uint32_t getWorkerCount() const { return workerCount; }
    void release();

private:
    uint32_t workerCount = 0;
};

// Null when workerCount is 0 (there would be nobody to run a step).
CpuDispatcher* defaultCpuDispatcherCreate(uint32_t workerCount);

struct WorldDesc {
    Vec3 gravity{0.0f, 0.0f, 0.0f};   // m/s^2
    CpuDispatcher* cpuDispatcher = nullptr;
    TolerancesScale scale;

    explicit WorldDesc(const TolerancesScale& s = TolerancesScale()) : scale(s) {}
    // A world needs a dispatcher and finite gravity.
    bool isValid() const;
};

enum class VisualizationParameter { Scale, CollisionShapes, ActorAxes, ContactPoint };

class World {
public:
    explicit World(Physics* owner, const WorldDesc& desc);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // An actor is in at most one world; false when it already is.
    bool addActor(Actor& actor);
    void removeActor(Actor& actor);
    // Clears the actor's contact pairs of their cached contact points (with the
    // warm-starting impulses in them). Call it after putting an actor back where it
    // started: it then meets its neighbours as on the world's first step, instead of
    // leaning on impulses from where it last was.
    void forgetContacts(Actor& actor);
    const std::vector<Actor*>& getActors() const { return actors; }

    Vec3 getGravity() const { return gravity; }

    // Starts a step of dt seconds (one step, no sub-steps, no interpolation).
    bool simulate(float dt);
    // Completes the started step; returns true when a step was completed. With block false
    // it completes as well, as the step needs no other thread.
    bool fetchResults(bool block = true);
    // Steps completed so far.
    uint64_t getStepCount() const { return stepCount; }

    // Visualisation is recorded for the debug link only; nothing is drawn here.
    void setVisualizationParameter(VisualizationParameter parameter, float value);
    float getVisualizationParameter(VisualizationParameter parameter) const;

    Physics* getPhysics() const { return owner; }
    void release();

    // Layer-internal.
    btDiscreteDynamicsWorld* dynamicsWorld() const { return bulletWorld.get(); }
    ControllerManager* adoptControllerManager(std::unique_ptr<ControllerManager> manager);
    void releaseControllerManager(ControllerManager* manager);

private:
    void sendStepToDebugLink(float dt);

    Physics* owner = nullptr;
    Vec3 gravity{0.0f, 0.0f, 0.0f};
    float pendingDt = 0.0f;
    bool stepPending = false;
    uint64_t stepCount = 0;
    std::map<VisualizationParameter, float> visualization;
    std::vector<Actor*> actors;
    // Declared in construction order so that they are destroyed in reverse.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> bulletWorld;
    // Destroyed before the Bullet world, since controllers remove their bodies from it.
    std::vector<std::unique_ptr<ControllerManager>> controllerManagers;
};

}  // namespace quarn::physics
