#include "physics/world.h"

#include "physics/actor.h"
#include "physics/bullet_convert.h"
#include "physics/controller.h"
#include "physics/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace quarn::physics {

namespace {

std::vector<std::unique_ptr<CpuDispatcher>>& dispatchers() {
    static std::vector<std::unique_ptr<CpuDispatcher>> list;
    return list;
}

}  // namespace

void CpuDispatcher::release() {
    auto& list = dispatchers();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const std::unique_ptr<CpuDispatcher>& p) { return p.get() == this; }),
               list.end());
}

CpuDispatcher* defaultCpuDispatcherCreate(uint32_t workerCount) {
    if (workerCount == 0) {
        return nullptr;
    }
    dispatchers().push_back(std::make_unique<CpuDispatcher>(workerCount));
    return dispatchers().back().get();
}

bool WorldDesc::isValid() const {
    return cpuDispatcher != nullptr && std::isfinite(gravity.x) && std::isfinite(gravity.y) &&
           std::isfinite(gravity.z);
}

World::World(Physics* owner, const WorldDesc& desc) : owner(owner), gravity(desc.gravity) {
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    // A box meeting the ground or a terrain triangle gets its whole contact face at once,
    // not one corner per frame; one corner at landing speed makes it tumble away.
    configuration->setConvexConvexMultipointIterations(3, 3);
    configuration->setPlaneConvexMultipointIterations(3, 3);
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    bulletWorld = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                           solver.get(), configuration.get());
    bulletWorld->setGravity(toBullet(gravity));
    // Separating-axis contacts for boxes on terrain triangles: the full face, so that a
    // box landing flat stays flat instead of being flipped by one corner point.
    bulletWorld->getDispatchInfo().m_enableSatConvex = true;
}

World::~World() {
    // Controllers first: their bodies leave the Bullet world before it goes.
    controllerManagers.clear();
    while (!actors.empty()) {
        removeActor(*actors.back());
    }
}

bool World::addActor(Actor& actor) {
    if (actor.getWorld() != nullptr) {
        return false;
    }
    bulletWorld->addRigidBody(actor.body());
    actor.setWorld(this);
    actors.push_back(&actor);
    return true;
}

void World::removeActor(Actor& actor) {
    if (actor.getWorld() != this) {
        return;
    }
    bulletWorld->removeRigidBody(actor.body());
    actor.setWorld(nullptr);
    actors.erase(std::remove(actors.begin(), actors.end(), &actor), actors.end());
}

void World::forgetContacts(Actor& actor) {
    if (actor.getWorld() != this) {
        return;
    }
    btBroadphaseProxy* proxy = actor.body()->getBroadphaseHandle();
    if (proxy != nullptr) {
        // The pairs stay, since the broadphase finds a pair again only when a box leaves its
        // margin; their collision algorithms go, and with them the cached points.
        bulletWorld->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    }
}

bool World::simulate(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        return false;
    }
    pendingDt = dt;
    stepPending = true;
    return true;
}

bool World::fetchResults(bool block) {
    if (!stepPending) {
        return false;
    }
    stepPending = false;
    // Exactly one solver step of dt: the game steps the world in fixed 1/60 s steps, short
    // enough for resting contacts to hold.
    bulletWorld->stepSimulation(pendingDt, 0);
    ++stepCount;
    sendStepToDebugLink(pendingDt);
    return true;
}

void World::setVisualizationParameter(VisualizationParameter parameter, float value) {
    visualization[parameter] = value;
}

float World::getVisualizationParameter(VisualizationParameter parameter) const {
    const auto found = visualization.find(parameter);
    return found != visualization.end() ? found->second : 0.0f;
}

void World::release() { owner->destroy(this); }

ControllerManager* World::adoptControllerManager(std::unique_ptr<ControllerManager> manager) {
    controllerManagers.push_back(std::move(manager));
    return controllerManagers.back().get();
}

void World::releaseControllerManager(ControllerManager* manager) {
    controllerManagers.erase(
        std::remove_if(controllerManagers.begin(), controllerManagers.end(),
                       [manager](const std::unique_ptr<ControllerManager>& p) { return p.get() == manager; }),
        controllerManagers.end());
}

void World::sendStepToDebugLink(float dt) {
    DebugLink* link = owner->getVisualDebugger();
    if (link == nullptr || !link->isStreaming()) {
        return;
    }
    std::string block;
    char line[256] = {};
    std::snprintf(line, sizeof(line), "step %g\n", static_cast<double>(dt));
    block += line;
    for (const Actor* actor : actors) {
        if (actor->getController() != nullptr) {
            continue;  // listed below as a controller
        }
        const Transform pose = actor->getGlobalPose();
        // One word per name, so that a viewer can split the line on spaces.
        std::string name = actor->getName() != nullptr ? actor->getName() : "";
        name = name.substr(0, 64);
        std::replace_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; }, '_');
        if (name.empty()) {
            name = "-";
        }
        std::snprintf(line, sizeof(line), "actor %s %g %g %g %g %g %g %g\n", name.c_str(),
                      static_cast<double>(pose.p.x), static_cast<double>(pose.p.y),
                      static_cast<double>(pose.p.z), static_cast<double>(pose.q.x),
                      static_cast<double>(pose.q.y), static_cast<double>(pose.q.z),
                      static_cast<double>(pose.q.w));
        block += line;
    }
    for (const auto& manager : controllerManagers) {
        for (uint32_t i = 0; i < manager->getNbControllers(); ++i) {
            const ExtendedVec3 p = manager->getController(i)->getPosition();
            std::snprintf(line, sizeof(line), "controller %g %g %g\n", p.x, p.y, p.z);
            block += line;
        }
    }
    link->send(block);
}

}  // namespace quarn::physics
