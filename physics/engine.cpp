/*
 * Implements the engine's object lifecycle: Foundation counts live objects, Physics makes and owns
 * materials, actors, shapes, meshes and worlds, and the free functions build the start-up objects.
 * Each creator pushes a unique_ptr into the matching Physics list and hands back a plain pointer;
 * destroy erases it from that list. Release calls append a name to a process-wide log before
 * deleting, so a test can check shutdown order. Constructing Physics also installs the friction
 * and restitution combining callbacks used by Bullet's contact code.
 */
#include "physics/engine.h"

#include "physics/actor.h"
#include "physics/bullet_convert.h"
#include "physics/controller.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace quarn::physics {

namespace {

// A function-local static, so the log exists on first use whatever the static initialisation
// order.
std::vector<std::string>& releaseLogStorage() {
    static std::vector<std::string> log;
    return log;
}

// Two materials meet at the average of their values; Bullet's own rule multiplies them.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getFriction() + b->getFriction());
}

bool isCharacterBody(const btCollisionObject* object) {
    // Assumes each collision object's user pointer is an Actor or null.
    const auto* actor = static_cast<const Actor*>(object->getUserPointer());
    return actor != nullptr && actor->getController() != nullptr;
}

// A character's body pushes what it walks into and never bats it away: its contacts do not
// bounce, whatever its material says.
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    // A character with restitution 0.8 against a crate with 0.4 gives 0; two crates with 0.8 and
    // 0.4 give 0.6.
    if (isCharacterBody(a) || isCharacterBody(b)) {
        return 0.0f;
    }
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

// Destroys the element owning item; a pointer not in the list leaves it unchanged.
template <typename T>
void eraseOwned(std::vector<std::unique_ptr<T>>& list, const T* item) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const std::unique_ptr<T>& p) { return p.get() == item; }),
               list.end());
}

}  // namespace

const std::vector<std::string>& releaseLog() { return releaseLogStorage(); }
void clearReleaseLog() { releaseLogStorage().clear(); }
void releaseLogAppend(const char* name) { releaseLogStorage().emplace_back(name); }

void Foundation::release() {
    // Physics and Cooking add themselves in their constructors and remove themselves in their
    // destructors, so this refuses while either is alive.
    if (liveObjects > 0) {
        std::fprintf(stderr, "Foundation: release refused, %d engine objects are still alive\n",
                     liveObjects);
        return;
    }
    releaseLogAppend("foundation");
    delete this;
}

void Material::release() { owner->destroy(this); }

Physics::Physics(Foundation* foundation, const TolerancesScale& scale)
    : foundation(foundation), scale(scale) {
    foundation->addObject();
    // These are Bullet globals, so the most recently constructed Physics sets them for every
    // world.
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
}

Physics::~Physics() {
    // Beyond worlds first, actors go before the shapes, and shapes before the meshes and materials
    // they may point to.
    worlds.clear();
    actors.clear();
    shapes.clear();
    meshes.clear();
    materials.clear();
    foundation->removeObject();
}

void Physics::release() {
    releaseLogAppend("physics");
    delete this;
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution) {
    materials.push_back(std::make_unique<Material>(this, staticFriction, dynamicFriction, restitution));
    return materials.back().get();
}

RigidStatic* Physics::createRigidStatic(const Transform& pose) {
    auto actor = std::make_unique<RigidStatic>(this, pose);
    // Taken before the move, because actor is empty afterwards.
    RigidStatic* result = actor.get();
    actors.push_back(std::move(actor));
    return result;
}

RigidDynamic* Physics::createRigidDynamic(const Transform& pose) {
    auto actor = std::make_unique<RigidDynamic>(this, pose);
    RigidDynamic* result = actor.get();
    actors.push_back(std::move(actor));
    return result;
}

Shape* Physics::createShape(const Geometry& geometry, const Material& material, ShapeFlags flags) {
    // Checked here because the Geometry factories store their arguments without checking them.
    if (!geometry.isValid()) {
        std::fprintf(stderr, "Physics: createShape: invalid geometry\n");
        return nullptr;
    }
    shapes.push_back(std::make_unique<Shape>(this, geometry, material, flags));
    return shapes.back().get();
}

World* Physics::createWorld(const WorldDesc& desc) {
    if (!desc.isValid()) {
        return nullptr;
    }
    worlds.push_back(std::make_unique<World>(this, desc));
    return worlds.back().get();
}

void Physics::destroy(Material* material) { eraseOwned(materials, material); }
void Physics::destroy(TriangleMesh* mesh) { eraseOwned(meshes, mesh); }
void Physics::destroy(Shape* shape) { eraseOwned(shapes, shape); }
void Physics::destroy(World* world) { eraseOwned(worlds, world); }

void Physics::destroy(Actor* actor) {
    // An actor still in a world is taken out first, so the world never keeps a pointer to a
    // deleted actor.
    if (actor->getWorld() != nullptr) {
        actor->getWorld()->removeActor(*actor);
    }
    eraseOwned(actors, actor);
}

bool Physics::owns(const Actor* actor) const {
    return std::any_of(actors.begin(), actors.end(),
                       [actor](const std::unique_ptr<Actor>& p) { return p.get() == actor; });
}

Foundation* createFoundation() { return new Foundation(); }

Physics* createPhysics(Foundation& foundation, const TolerancesScale& scale) {
    return new Physics(&foundation, scale);
}

Cooking* createCooking(Foundation& foundation, const CookingParams& params) {
    // Invalid parameters make no object, so the foundation count is left alone.
    if (!params.isValid()) {
        return nullptr;
    }
    return new Cooking(&foundation, params);
}

Engine initPhysics(const CookingParams& cookingParams, uint16_t debugPort) {
    std::cout << "Initializing Nvidia PhysX..." << std::endl;

    Engine engine;
    engine.foundation = createFoundation();
    engine.physics = createPhysics(*engine.foundation);

    engine.cooking = createCooking(*engine.foundation, cookingParams);
    // Start-up goes on without cooking; callers must check engine.cooking for null.
    if (engine.cooking == nullptr) {
        std::cerr << "Error: PxCreateCooking failed!" << std::endl;
    }

    // The debug link: drop a stale connection, otherwise try to reach a viewer; the
    // handler is registered after the attempt and is told at once if it succeeded.
    DebugLink* link = engine.physics->getPvdConnectionManager();
    if (link != nullptr) {
        if (link->isConnected()) {
            link->disconnect();
        } else {
            connectVisualDebugger(engine.physics, debugPort);
        }
        // Lives as long as the process, like the link it listens to.
        static std::vector<std::unique_ptr<PvdCallback>> callbacks;
        callbacks.push_back(std::make_unique<PvdCallback>(engine.physics));
        // Added after the connect attempt, so addHandler itself reports a live connection and the
        // callback switches streaming on.
        link->addHandler(*callbacks.back());
    }
    return engine;
}

}  // namespace quarn::physics
