// The engine objects made once at start-up: Foundation, Physics (which makes and owns
// materials, meshes, shapes, actors and worlds) and Cooking. The game keeps plain pointers
// and releases them at shutdown in the order physics, cooking, foundation.
#pragma once

#include "physics/actor.h"
#include "physics/cooking.h"
#include "physics/debug_link.h"
#include "physics/geometry.h"
#include "physics/material.h"
#include "physics/types.h"
#include "physics/world.h"

#include <memory>
#include <string>
#include <vector>

namespace quarn::physics {

// The root object: every other engine object is made from it and must be released first.
class Foundation {
public:
    Foundation() = default;
    Foundation(const Foundation&) = delete;
    Foundation& operator=(const Foundation&) = delete;

    // Refuses (with a message on standard error) while objects made from it are alive.
    void release();
    int getLiveObjectCount() const { return liveObjects; }

    // Layer-internal.
    void addObject() { ++liveObjects; }
    void removeObject() { --liveObjects; }

private:
    int liveObjects = 0;
};

class Physics {
public:
    Physics(Foundation* foundation, const TolerancesScale& scale);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    RigidStatic* createRigidStatic(const Transform& pose);
    RigidDynamic* createRigidDynamic(const Transform& pose);
    // Null (with a message on standard error) for an invalid geometry.
    Shape* createShape(const Geometry& geometry, const Material& material,
                       ShapeFlags flags = kDefaultShapeFlags);
    // Null for empty or malformed cooked data.
    TriangleMesh* createTriangleMesh(const std::vector<uint8_t>& cooked);
    // Null for an invalid descriptor.
    World* createWorld(const WorldDesc& desc);

    const TolerancesScale& getTolerancesScale() const { return scale; }
    Foundation* getFoundation() const { return foundation; }
    // The link to a debug viewer; always present.
    DebugLink* getPvdConnectionManager() { return &debugLink; }
    DebugLink* getVisualDebugger() { return &debugLink; }

    // Frees the worlds, actors, shapes, meshes and materials made from this object.
    void release();

    // Layer-internal: frees one object made here.
    void destroy(Material* material);
    void destroy(TriangleMesh* mesh);
    void destroy(Shape* shape);
    void destroy(Actor* actor);
    void destroy(World* world);
    bool owns(const Actor* actor) const;

private:
    Foundation* foundation = nullptr;
    TolerancesScale scale;
    DebugLink debugLink;
    // Released explicitly in this order (worlds take their actors out before the actors go).
    std::vector<std::unique_ptr<World>> worlds;
    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::unique_ptr<TriangleMesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
};

Foundation* createFoundation();
Physics* createPhysics(Foundation& foundation, const TolerancesScale& scale = TolerancesScale());
// Null for invalid parameters.
Cooking* createCooking(Foundation& foundation, const CookingParams& params = CookingParams());

struct Engine {
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Cooking* cooking = nullptr;
};

// Start-up: prints "Initializing Nvidia PhysX...", makes the three objects (a cooking
// failure is reported and start-up goes on), tries the debug link on debugPort and
// registers a PvdCallback with it.
Engine initPhysics(const CookingParams& cookingParams = CookingParams(),
                   uint16_t debugPort = kDebugLinkPort);

// Names of the engine objects in the order they were released ("physics", "cooking",
// "foundation"); lets a test check the shutdown order.
const std::vector<std::string>& releaseLog();
void clearReleaseLog();
// Layer-internal: records one release.
void releaseLogAppend(const char* name);

}  // namespace quarn::physics
