// The viewpoint the level is drawn from: follows the player, or flies freely (L toggles)
// with W/A/S/D and mouse-look. Owned by the Scene; the render passes read its fields.
#pragma once

#include "scene/scene_object.h"

namespace quarn::scene {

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

    // Puts the eye at (0, 7, 5) in target's frame, looking 3 units ahead of it.
    void follow(const SceneObject* target);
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
};

}  // namespace quarn::scene
