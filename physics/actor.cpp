/*
 * Turns geometries into Bullet collision shapes and wraps Bullet rigid bodies as actors that carry
 * them. Each Shape builds its one Bullet shape in its constructor, and each actor that attaches it
 * counts as a user, so Shape::release refuses while any actor still holds it. An actor starts on
 * an empty placeholder shape; attachShape takes it out of its world, rebuilds the body's collision
 * shape (the lone shape itself or a compound of offset children), lets the subclass react, then
 * puts it back. RigidDynamic derives mass, inertia and swept-collision settings from its shapes'
 * volumes and a stored density, and switches between kinematic and simulated. createStatic and
 * createDynamic make a shape and an actor in one call.
 */
#include "physics/actor.h"

#include "physics/bullet_convert.h"
#include "physics/engine.h"
#include "physics/material.h"
#include "physics/world.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quarn::physics {

namespace {

constexpr float kPi = 3.14159265f;

// Exact comparison: a rotation written as w = -1 or with tiny rounding counts as an offset and
// sends the actor down the compound path.
bool isIdentity(const Transform& t) {
    return t.p == Vec3(0.0f) && t.q.x == 0.0f && t.q.y == 0.0f && t.q.z == 0.0f && t.q.w == 1.0f;
}

// Volume in m^3 of the solid shapes; planes and meshes have none.
float volumeOf(const Geometry& g) {
    // Example: a sphere of radius 1 gives about 4.19 m^3; a box with half-extents (0.5, 0.5, 0.5)
    // gives 1 m^3.
    switch (g.type) {
    case GeometryType::Sphere:
        return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    case GeometryType::Box:
        return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    default:
        return 0.0f;
    }
}

}  // namespace

Shape::Shape(Physics* owner, const Geometry& geometry, const Material& material, ShapeFlags flags)
    : owner(owner), geometry(geometry), material(&material), staticFriction(material.staticFriction),
      dynamicFriction(material.dynamicFriction), restitution(material.restitution), flags(flags) {
    switch (geometry.type) {
    case GeometryType::Plane:
        // The plane's normal is +x through the shape's origin; any other facing comes from the
        // shape's local pose.
        bulletShape = std::make_unique<btStaticPlaneShape>(btVector3(1.0f, 0.0f, 0.0f), 0.0f);
        break;
    case GeometryType::Sphere:
        bulletShape = std::make_unique<btSphereShape>(geometry.radius);
        break;
    case GeometryType::Box:
    {
        auto box = std::make_unique<btBoxShape>(toBullet(geometry.halfExtents));
        // With its faces known, a box touching a terrain triangle gets the whole contact
        // polygon at once; a single corner point makes a landing box tumble away.
        box->initializePolyhedralFeatures();
        bulletShape = std::move(box);
        break;
    }
    case GeometryType::TriangleMesh: {
        // Scale before the tree is built: Bullet's fast convex sweep works only on an
        // unwrapped mesh shape, so the scale must not come from a scaling wrapper.
        const std::vector<Vec3>& vertices = geometry.mesh->getVertices();
        const std::vector<uint32_t>& indices = geometry.mesh->getIndices();
        // Three floats per vertex; the Bullet arrays point into this vector, so it must not grow
        // or be reassigned after this loop.
        scaledVertices.reserve(vertices.size() * 3);
        for (const Vec3& v : vertices) {
            const Vec3 s = v * geometry.meshScale;
            scaledVertices.insert(scaledVertices.end(), {s.x, s.y, s.z});
        }
        btIndexedMesh part;
        // Integer division drops a trailing partial triangle: 10 indices make 3 triangles.
        part.m_numTriangles = static_cast<int>(indices.size() / 3);
        // The indices are not copied: geometry.mesh must keep them alive and unchanged for as long
        // as this shape exists.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = static_cast<int>(vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(scaledVertices.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        meshArrays = std::make_unique<btTriangleIndexVertexArray>();
        meshArrays->addIndexedMesh(part, PHY_INTEGER);
        // The two flags ask Bullet for quantized bounding-box compression and to build the tree
        // now.
        auto mesh = std::make_unique<btBvhTriangleMeshShape>(meshArrays.get(), true, true);
        // The mesh is the exact surface; sweeps keep their own distance through the skin.
        mesh->setMargin(0.0f);
        bulletShape = std::move(mesh);
        break;
    }
    case GeometryType::Invalid:
        bulletShape = std::make_unique<btEmptyShape>();
        break;
    }
}

Shape::~Shape() = default;

void Shape::release() {
    // users is raised by attachShape and lowered by ~Actor; nothing else changes it.
    if (users > 0) {
        std::fprintf(stderr, "Physics: shape release refused, %d actors still carry it\n", users);
        return;
    }
    owner->destroy(this);
}

Actor::Actor(Physics* owner, ActorType type, const Transform& pose) : owner(owner), type(type) {
    const btTransform start = toBullet(pose);
    motionState = std::make_unique<btDefaultMotionState>(start);
    // A Bullet body needs some shape to be constructed, so an empty one stands in (with mass 0)
    // until rebuildCollisionShape replaces it.
    compound = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, motionState.get(), compound.get());
    rigidBody = std::make_unique<btRigidBody>(info);
    rigidBody->setUserPointer(this);
    rigidBody->setWorldTransform(start);
    rigidBody->setInterpolationWorldTransform(start);
}

Actor::~Actor() {
    if (world != nullptr) {
        world->removeActor(*this);
    }
    // Lowers each carried shape's count, so that a shape left with no actors can then be released.
    for (Shape* shape : shapes) {
        shape->removeUser();
    }
}

Transform Actor::getGlobalPose() const { return fromBullet(rigidBody->getWorldTransform()); }

void Actor::setGlobalPose(const Transform& pose, bool wake) {
    const btTransform t = toBullet(pose);
    // Body, interpolation transform and motion state all get the pose, so that neither
    // interpolation nor the motion state pulls the actor back to where it was.
    rigidBody->setWorldTransform(t);
    rigidBody->setInterpolationWorldTransform(t);
    motionState->setWorldTransform(t);
    // The world inertia turns with the body; left as it was, the next step would spin the
    // body about the axes of its old pose.
    rigidBody->updateInertiaTensor();
    if (wake && type == ActorType::RigidDynamic) {
        rigidBody->activate(true);
    }
    // Sweeps between steps must see the actor where it now is.
    if (world != nullptr) {
        world->dynamicsWorld()->updateSingleAabb(rigidBody.get());
    }
}

bool Actor::attachShape(Shape& shape) {
    // The same shape attached twice is listed twice and counts two users. Always returns true.
    shapes.push_back(&shape);
    shape.addUser();
    World* in = world;
    if (in != nullptr) {
        // The body leaves its world while its shape changes and re-enters afterwards, so that the
        // world adds it afresh with its new shape and bounds.
        in->removeActor(*this);
    }
    rebuildCollisionShape();
    onShapesChanged();
    if (in != nullptr) {
        in->addActor(*this);
    }
    return true;
}

void Actor::rebuildCollisionShape() {
    if (shapes.empty()) {
        return;
    }
    const Shape* first = shapes.front();
    // Only the first shape's dynamic friction and restitution reach the body; static friction and
    // later shapes' materials are not used.
    rigidBody->setFriction(first->getDynamicFriction());
    rigidBody->setRestitution(first->getRestitution());
    if (shapes.size() == 1 && isIdentity(first->getLocalPose())) {
        // The body is pointed at the new shape before the old compound is freed, so it never
        // refers to a destroyed shape; the same order holds below.
        rigidBody->setCollisionShape(first->collisionShape());
        compound.reset();
        return;
    }
    auto children = std::make_unique<btCompoundShape>();
    for (const Shape* shape : shapes) {
        children->addChildShape(toBullet(shape->getLocalPose()), shape->collisionShape());
    }
    rigidBody->setCollisionShape(children.get());
    compound = std::move(children);
}

void Actor::release() {
    if (owner->owns(this)) {
        owner->destroy(this);
    }
}

RigidStatic::RigidStatic(Physics* owner, const Transform& pose)
    : Actor(owner, ActorType::RigidStatic, pose) {}

RigidDynamic::RigidDynamic(Physics* owner, const Transform& pose)
    : Actor(owner, ActorType::RigidDynamic, pose) {
    // A unit mass until shapes give the body its own.
    rigidBody->setMassProps(1.0f, btVector3(1.0f, 1.0f, 1.0f));
    rigidBody->updateInertiaTensor();
}

void RigidDynamic::updateMassAndInertia(float newDensity) {
    // The density is stored even while kinematic, so that setKinematic(false) can restore the mass
    // later.
    density = newDensity;
    if (kinematic) {
        return;
    }
    float volume = 0.0f;
    for (const Shape* shape : shapes) {
        volume += volumeOf(shape->getGeometry());
    }
    // A body without a solid shape still needs some mass to be simulated.
    const float mass = volume > 0.0f && density > 0.0f ? density * volume : 1.0f;
    btVector3 inertia(1.0f, 1.0f, 1.0f);
    if (!shapes.empty()) {
        // Inertia comes from the body's current collision shape, whether that is the lone shape or
        // the compound built by rebuildCollisionShape.
        rigidBody->getCollisionShape()->calculateLocalInertia(mass, inertia);
    }
    rigidBody->setMassProps(mass, inertia);
    rigidBody->updateInertiaTensor();

    // A box landing at tens of m/s moves further than its own size in a frame and would
    // sink into the zero-margin terrain and be thrown about: sweep it when it moves fast.
    if (!shapes.empty()) {
        btVector3 centre(0.0f, 0.0f, 0.0f);
        btScalar boundingRadius = 0.0f;
        rigidBody->getCollisionShape()->getBoundingSphere(centre, boundingRadius);
        // smallest is the least of the bounding radius and every box half-extent and sphere
        // radius. Example: half-extents (0.5, 0.2, 1) give 0.2, so sweeping starts above 0.1 m per
        // step with a 0.18 m swept sphere.
        float smallest = boundingRadius;
        for (const Shape* shape : shapes) {
            const Geometry& g = shape->getGeometry();
            if (g.type == GeometryType::Box) {
                smallest = std::min({smallest, g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
            } else if (g.type == GeometryType::Sphere) {
                smallest = std::min(smallest, g.radius);
            }
        }
        rigidBody->setCcdMotionThreshold(0.5f * smallest);
        rigidBody->setCcdSweptSphereRadius(0.9f * smallest);
    }
}

void RigidDynamic::onShapesChanged() { updateMassAndInertia(density); }

float RigidDynamic::getMass() const {
    const btScalar inverse = rigidBody->getInvMass();
    // Inverse mass 0 (a kinematic body, or one from setMassProps with mass 0) reads as mass 0, not
    // infinity.
    return inverse > 0.0f ? 1.0f / inverse : 0.0f;
}

Vec3 RigidDynamic::getLinearVelocity() const { return fromBullet(rigidBody->getLinearVelocity()); }

void RigidDynamic::setLinearVelocity(const Vec3& velocity) {
    rigidBody->setLinearVelocity(toBullet(velocity));
    rigidBody->activate(true);
}

Vec3 RigidDynamic::getAngularVelocity() const { return fromBullet(rigidBody->getAngularVelocity()); }

void RigidDynamic::setAngularVelocity(const Vec3& velocity) {
    rigidBody->setAngularVelocity(toBullet(velocity));
    rigidBody->activate(true);
}

void RigidDynamic::setLinearDamping(float damping) {
    // Clamped to 0..1; the angular damping is read back so that it is kept unchanged.
    rigidBody->setDamping(std::clamp(damping, 0.0f, 1.0f), rigidBody->getAngularDamping());
}

void RigidDynamic::setAngularDamping(float damping) {
    rigidBody->setDamping(rigidBody->getLinearDamping(), std::clamp(damping, 0.0f, 1.0f));
}

void RigidDynamic::setSleepThreshold(float speed) {
    // A negative speed becomes 0; the same threshold serves linear and angular speed.
    const float threshold = std::max(speed, 0.0f);
    rigidBody->setSleepingThresholds(threshold, threshold);
}

void RigidDynamic::setKinematic(bool on) {
    World* in = world;
    // Taken out and put back so the world adds the body anew with its changed flags and mass.
    if (in != nullptr) {
        in->removeActor(*this);
    }
    kinematic = on;
    if (on) {
        rigidBody->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigidBody->setCollisionFlags(rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet must keep deriving its velocity from the poses we write, even when it rests.
        rigidBody->setActivationState(DISABLE_DEACTIVATION);
    } else {
        rigidBody->setCollisionFlags(rigidBody->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet's setActivationState does not leave DISABLE_DEACTIVATION, so the state must be
        // forced back to active here.
        rigidBody->forceActivationState(ACTIVE_TAG);
        updateMassAndInertia(density);
    }
    if (in != nullptr) {
        in->addActor(*this);
    }
}

bool RigidDynamic::isKinematic() const { return kinematic; }

bool RigidDynamic::isSleeping() const { return !rigidBody->isActive(); }

void RigidDynamic::putToSleep() {
    // Velocities are zeroed so that a body woken later does not carry on with its old motion.
    rigidBody->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody->setActivationState(ISLAND_SLEEPING);
}

void RigidDynamic::wakeUp() { rigidBody->activate(true); }

RigidStatic* createStatic(Physics& physics, const Transform& pose, const Geometry& geometry,
                          Material& material, const Transform& shapeOffset) {
    Shape* shape = physics.createShape(geometry, material, kDefaultShapeFlags);
    if (shape == nullptr) {
        return nullptr;
    }
    // The offset is set before attaching, because a shape's pose only takes effect at attach time.
    shape->setLocalPose(shapeOffset);
    RigidStatic* actor = physics.createRigidStatic(pose);
    actor->attachShape(*shape);
    return actor;
}

RigidDynamic* createDynamic(Physics& physics, const Transform& pose, const Geometry& geometry,
                            Material& material, float density, const Transform& shapeOffset) {
    // Written as a negation so that a NaN density is refused too, before any shape is made.
    if (!(density > 0.0f)) {
        return nullptr;
    }
    Shape* shape = physics.createShape(geometry, material, kDefaultShapeFlags);
    if (shape == nullptr) {
        return nullptr;
    }
    shape->setLocalPose(shapeOffset);
    RigidDynamic* actor = physics.createRigidDynamic(pose);
    actor->attachShape(*shape);
    // attachShape has already given the body a mass from the default density of 1; this recomputes
    // it with the one asked for.
    actor->updateMassAndInertia(density);
    return actor;
}

}  // namespace quarn::physics
