// Shapes and actors: the collision volumes and the bodies that carry them. Both are made
// and owned by Physics (released with it or by their own release()); worlds hold plain
// pointers to the actors added to them.
#pragma once

#include "physics/geometry.h"
#include "physics/types.h"

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btRigidBody;
struct btDefaultMotionState;
class btTriangleIndexVertexArray;

namespace quarn::physics {

class Controller;
class Physics;
class World;
class Material;

// One collision volume: a geometry, a material, flags and a pose in its actor's frame.
class Shape {
public:
    Shape(Physics* owner, const Geometry& geometry, const Material& material, ShapeFlags flags);
    ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    const Geometry& getGeometry() const { return geometry; }
    ShapeFlags getFlags() const { return flags; }
    Transform getLocalPose() const { return localPose; }
    // Takes effect for actors that attach the shape afterwards.
    void setLocalPose(const Transform& pose) { localPose = pose; }
    const Material* getMaterial() const { return material; }
    float getStaticFriction() const { return staticFriction; }
    float getDynamicFriction() const { return dynamicFriction; }
    float getRestitution() const { return restitution; }
    // Frees the shape now instead of with its Physics; refused (with a message on standard
    // error) while an actor still carries it.
    void release();

    // Layer-internal: how many actors carry the shape.
    void addUser() { ++users; }
    void removeUser() { --users; }

    // Layer-internal: the collision shape, in the shape's own frame.
    btCollisionShape* collisionShape() const { return bulletShape.get(); }

private:
    Physics* owner = nullptr;
    Geometry geometry;
    const Material* material = nullptr;
    // Copied so that the shape keeps working after its material is released.
    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    float restitution = 0.0f;
    ShapeFlags flags = 0;
    int users = 0;
    Transform localPose;
    // A triangle mesh keeps its vertices pre-scaled here, because the fast sweep path
    // only exists for an unscaled mesh shape.
    std::vector<float> scaledVertices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btCollisionShape> bulletShape;
};

enum class ActorType { RigidStatic, RigidDynamic };

// A body with a pose and a name. The name is not copied: the caller keeps the string alive,
// as the game does with string literals.
class Actor {
public:
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    ActorType getType() const { return type; }
    void setName(const char* name) { actorName = name; }
    const char* getName() const { return actorName; }

    Transform getGlobalPose() const;
    // Teleports the actor; wake restarts a sleeping dynamic body.
    void setGlobalPose(const Transform& pose, bool wake = true);

    // Adds the shape to the actor (an actor uses its first shape's material).
    bool attachShape(Shape& shape);
    const std::vector<Shape*>& getShapes() const { return shapes; }

    World* getWorld() const { return world; }
    // Removes the actor from its world and frees it.
    void release();

    // Layer-internal. Bullet bodies point back to their Actor through the user pointer;
    // a character controller's body also names its controller.
    btRigidBody* body() const { return rigidBody.get(); }
    void setWorld(World* w) { world = w; }
    Controller* getController() const { return controller; }
    void setController(Controller* c) { controller = c; }

protected:
    Actor(Physics* owner, ActorType type, const Transform& pose);
    // Rebuilds the body's collision shape from the attached shapes.
    void rebuildCollisionShape();
    virtual void onShapesChanged() {}

    Physics* owner = nullptr;
    ActorType type = ActorType::RigidStatic;
    const char* actorName = nullptr;
    World* world = nullptr;
    Controller* controller = nullptr;
    std::vector<Shape*> shapes;
    // Holds the shapes when there is more than one or one with an offset.
    std::unique_ptr<btCollisionShape> compound;
    std::unique_ptr<btDefaultMotionState> motionState;
    std::unique_ptr<btRigidBody> rigidBody;
};

class RigidStatic : public Actor {
public:
    RigidStatic(Physics* owner, const Transform& pose);
};

class RigidDynamic : public Actor {
public:
    RigidDynamic(Physics* owner, const Transform& pose);

    // Mass and inertia from the shapes' volumes; density in kg/m^3.
    void updateMassAndInertia(float density);
    float getMass() const;
    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity);
    // Radians per second about the world axes.
    Vec3 getAngularVelocity() const;
    void setAngularVelocity(const Vec3& velocity);
    // The share of its speed (0..1) the body loses per second to the air, straight and turning.
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    // Below this speed (metres or radians per second) for a while the body comes to rest and
    // is no longer simulated until something touches it.
    void setSleepThreshold(float speed);
    // A kinematic body is moved only by its owner and pushes dynamic bodies aside.
    void setKinematic(bool kinematic);
    bool isKinematic() const;
    // True while the body rests and the world does not simulate it.
    bool isSleeping() const;
    // Brings the body to rest where it is, or back to life.
    void putToSleep();
    void wakeUp();

private:
    void onShapesChanged() override;
    float density = 1.0f;
    bool kinematic = false;
};

// A static actor with one shape of geometry in pose; null for invalid geometry.
RigidStatic* createStatic(Physics& physics, const Transform& pose, const Geometry& geometry,
                          Material& material, const Transform& shapeOffset = Transform());
// A dynamic actor with one shape, its mass from density; null for invalid geometry.
RigidDynamic* createDynamic(Physics& physics, const Transform& pose, const Geometry& geometry,
                            Material& material, float density,
                            const Transform& shapeOffset = Transform());

}  // namespace quarn::physics
