// The character the player steers: a furry body with four limbs, moved through a
// capsule character controller. Owned by the Scene's object list; owns its controller.
#pragma once

#include <string>
#include <vector>

#include "physics/controller.h"
#include "base/game_events.h"
#include "scene/geometry.h"

namespace quarn::physics {
class Physics;
}

namespace quarn::scene {

// Movement and animation state of the character, kept between updates.
struct PlomeMotion {
    bool walking = false;   // an UP or DOWN move ran in this update
    bool turning = false;   // LEFT or RIGHT was down in this update
    bool jumping = false;   // a jump move ran in this update
    bool swingPhase = false;
    float armSwing = 0.0f;   // degrees
    float legSwing = 0.0f;   // degrees
    float turnSwing = 0.0f;  // degrees
    float fallTime = 0.0f;   // seconds airborne; scales the gravity step
    float jumpTime = 0.0f;   // seconds of rise left; refilled on the ground
    float hangTime = 0.0f;   // seconds before a new rise is allowed in the air
};

class Plome : public Geometry {
public:
    // The body and limbs are the nodes of levelFile.
    Plome(Shader* shader, GLFWwindow* window, const std::string& levelFile, Texture* texture,
          physics::Physics* physics, physics::ControllerManager* manager, physics::ControllerHitReport* hitReport,
          const mat4& matrix);
    ~Plome() override;

    void update(float deltaTime) override;
    void draw(Shader* shader) override;
    // The body and the four limbs together.
    void snapshotPose() override;
    void blendPose(float fraction) override;
    // The unit facing direction on the ground plane.
    vec3 getOrientation() const override { return direction; }
    // Back where the level starts the character: pose, facing, capsule and a fresh
    // movement state, as right after construction.
    void returnToStart();
    // Stands the character at `position` (the capsule's centre), facing `facing` (horizontal),
    // with a fresh movement state: back on the track after a fall.
    void standAt(const vec3& position, const vec3& facing);
    // Whether the last update's moves ended on the ground.
    bool onGround() const { return wasOnGround; }
    // Whether the last update asked to walk, turn or jump.
    bool askedToMove() const { return motion.walking || motion.turning || motion.jumping; }
    // After a win: no keys; the hero comes down (or up) to stand on the surface at surfaceY,
    // the crate's top, wherever the win found him.
    void standOn(float surfaceY, float deltaTime);
    // After falling into the lake whose surface is at waterY: drops to the water, then sinks
    // slowly until the head is under.
    void sinkInto(float waterY, float deltaTime);

    vec3 direction = vec3(0.0f, 0.0f, -1.0f);
    physics::Controller* controller = nullptr;         // owned, released in the destructor
    physics::RigidDynamic* controllerActor = nullptr;  // the controller's kinematic body

    Geometry leftHand;
    Geometry rightHand;
    Geometry leftLeg;
    Geometry rightLeg;
    // Limb origins in the body's local frame.
    vec3 leftHandOffset = vec3(0.0f);
    vec3 rightHandOffset = vec3(0.0f);
    vec3 leftLegOffset = vec3(0.0f);
    vec3 rightLegOffset = vec3(0.0f);

    PlomeMotion motion;
    mat4 startMatrix = mat4(1.0f);  // the body's pose when the level was built
    // Where steps, jumps and landings are recorded (the Scene's list); none: not recorded.
    std::vector<GameEvent>* events = nullptr;

private:
    // Steps, a new rise and a landing of this update, from the moves' ground contacts.
    void recordEvents(bool swung, bool touchedGround, float deltaTime);

    physics::CollisionFlags move(const vec3& displacement, float deltaTime);
    void turn(float angle);
    void poseLimbs();

    // What the sound needs beyond the motion state the animation reads: the moves of the
    // previous update, to hear a jump start and a landing once.
    bool wasJumping = false;   // a jump move ran in the previous update
    bool wasOnGround = true;   // the previous update's moves touched the ground
    float airTime = 0.0f;      // seconds since the moves last touched the ground
    float descentSpeed = 0.0f; // metres per second downwards in the last update in the air
    float previousY = 0.0f;    // the body's height after the previous update
};

}  // namespace quarn::scene
