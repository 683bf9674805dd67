// The viewpoint the level is drawn from: follows the player, or flies freely (L toggles)
// with W/A/S/D and mouse-look. Owned by the Scene; the render passes read its fields.
#pragma once

#include "scene/scene_object.h"

namespace quarn::scene {

class TerrainHeight;

// The chase, in the target's own frame (its local z is the world's up, +y behind it). The
// first chase put the eye 7 m behind and 5 m up, looking 3 m ahead: there the hero's body
// hid a rock a few metres in front of it, which loses the run. A little further back, higher
// and looking further ahead, the next 3 to 10 m of track show over the hero's head.
inline constexpr float kChaseBehind = 8.0f;     // metres; was 7
inline constexpr float kChaseAbove = 6.5f;      // metres over the target's centre; was 5
inline constexpr float kChaseLookAhead = 6.0f;  // metres along the target's facing; was 3
// The eye's height follows the target's as a critically damped spring that settles in about
// this long: the hero rises in the picture in a jump, the world does not sink.
inline constexpr float kChaseHeightLag = 0.3f;  // seconds
// Never nearer the snow under it than this, so the near plane (0.1 m) never cuts the slope.
inline constexpr float kEyeClearance = 1.0f;    // metres

class Camera : public SceneObject {
public:
    // Reads the window's client size once, for the aspect ratio.
    Camera(const vec3& eye, const vec3& direction, const vec3& up, Shader* shader, GLFWwindow* window);

    // The L toggle and, in free mode, flight and mouse-look.
    void update(float deltaTime) override;
    void draw(Shader* shader) override {}
    vec3 getPosition() const override { return eye; }
    // The eye and its axes, remembered and blended as the objects' poses are.
    void snapshotPose() override;
    void blendPose(float fraction) override;

    // Puts the eye at once behind and above target, at the chase point of its frame, and
    // aims it at the ground ahead of it from where the eye was (a new run calls it twice).
    void follow(const SceneObject* target);
    // One game step of deltaTime seconds of the chase: the same point behind the target, but
    // its height follows the target's with a lag, so a jump is seen as the hero rising; and
    // the eye never goes below the snow under it plus kEyeClearance.
    void follow(const SceneObject* target, float deltaTime);
    // cursorX, cursorY: window pixels.
    void mouseLook(float deltaTime, double cursorX, double cursorY);

    Shader* shader = nullptr;  // non-owning, unused
    int width = 0;             // window pixels
    int height = 0;
    vec3 eye = vec3(0.0f);
    vec3 direction = vec3(0.0f, 0.0f, -1.0f);  // unit
    vec3 right = vec3(0.0f);                    // set by mouse-look only
    vec3 up = vec3(0.0f, 1.0f, 0.0f);
    float yaw = 3.14f;    // radians; the game has always started from 3.14, not pi
    float pitch = 0.0f;   // radians
    float speed = 3.0f;   // units per second
    float fieldOfView = 60.0f;  // degrees, vertical
    float nearPlane = 0.1f;
    float farPlane = 200.0f;
    bool followMode = true;
    // The ground under the chase eye; none: no floor (non-owning, the Scene's).
    const TerrainHeight* terrain = nullptr;
    // The height the chase follows (world metres) and its rate (metres per second): the
    // target's centre seen through the lag.
    float chaseHeight = 0.0f;
    float chaseHeightRate = 0.0f;
    bool chaseStarted = false;  // the first chase step starts at the target's height

    // The view before the last step, and the one the render passes look through.
    vec3 previousEye = vec3(0.0f);
    vec3 previousDirection = vec3(0.0f, 0.0f, -1.0f);
    vec3 previousUp = vec3(0.0f, 1.0f, 0.0f);
    vec3 drawEye = vec3(0.0f);
    vec3 drawDirection = vec3(0.0f, 0.0f, -1.0f);
    vec3 drawUp = vec3(0.0f, 1.0f, 0.0f);

    // Cursor position of the previous mouse-look step; negative: none yet since the button
    // was last released.
    double previousCursorX = 0.0;
    double previousCursorY = 0.0;
    // L is acted on when it goes down, not while it is held.
    bool toggleKeyWasDown = false;

private:
    // Aims at the ground ahead of target and moves the eye behind it at chaseHeight.
    void chase(const SceneObject* target);
};

}  // namespace quarn::scene
