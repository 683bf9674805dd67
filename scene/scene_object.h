// The base of everything in the level that is updated and drawn each frame. Objects are
// owned by the Scene's lists; the window handle is not owned.
#pragma once

#include "scene/math.h"

struct GLFWwindow;

namespace quarn {
class Shader;
}

namespace quarn::scene {

class SceneObject {
public:
    SceneObject(const mat4& modelMatrix, GLFWwindow* window) : modelMatrix(modelMatrix), window(window) {}
    virtual ~SceneObject() = default;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // deltaTime: seconds since the previous frame.
    virtual void update(float deltaTime) = 0;
    // shader: the program the current pass has bound.
    virtual void draw(Shader* shader) = 0;
    // World position: column 3 of modelMatrix.
    virtual vec3 getPosition() const;
    // Moves column 3 only; rotation and scale stay.
    virtual void setPosition(float x, float y, float z);
    // Euler angles (radians) of modelMatrix.
    virtual vec3 getOrientation() const;

    mat4 modelMatrix = mat4(1.0f);  // object to world
    GLFWwindow* window = nullptr;   // polled through quarn::input()
};

}  // namespace quarn::scene
