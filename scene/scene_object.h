// The base of everything in the level that is updated and drawn each frame. Objects are
// owned by the Scene's lists; the window handle is not owned.
#pragma once

#include "base/math.h"

struct GLFWwindow;

namespace quarn {
class Shader;
}

namespace quarn::scene {

class SceneObject {
public:
    SceneObject(const mat4& modelMatrix, GLFWwindow* window)
        : modelMatrix(modelMatrix), previousModelMatrix(modelMatrix), drawMatrix(modelMatrix), window(window) {}
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // One game step; deltaTime: seconds the step covers.
    virtual void update(float deltaTime) = 0;
    // shader: the program the current pass has bound.
    virtual void draw(Shader* shader) = 0;
    // World position: column 3 of modelMatrix.
    virtual vec3 getPosition() const;
    // Moves column 3 only; rotation and scale stay.
    virtual void setPosition(float x, float y, float z);
    // Euler angles (radians) of modelMatrix.
    virtual vec3 getOrientation() const;

    // Remembers the current pose as the one before the next step, and draws it as it is
    // (after a step is about to run, or after the object was put somewhere new).
    virtual void snapshotPose();
    // Sets the drawn pose a fraction (0..1) of the way from the remembered pose to the
    // current one. Only drawing reads the result; the game never does.
    virtual void blendPose(float fraction);

    mat4 modelMatrix = mat4(1.0f);          // object to world: the game's state
    mat4 previousModelMatrix = mat4(1.0f);  // modelMatrix before the last step
    mat4 drawMatrix = mat4(1.0f);           // what the render passes draw
    GLFWwindow* window = nullptr;   // polled through quarn::input()
};

}  // namespace quarn::scene
