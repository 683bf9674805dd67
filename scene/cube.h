// A unit box with fixed vertex data that follows a dynamic physics actor. Owned by the
// Scene; owns its GL buffers, not its texture, shader or actor.
#pragma once

#include <GL/glew.h>

#include "scene/scene_object.h"

namespace quarn {
class Texture;
}

namespace quarn::physics {
class RigidDynamic;
}

namespace quarn::scene {

class Cube : public SceneObject {
public:
    // Attributes are looked up in shader's program; texture may be null.
    Cube(const mat4& matrix, Shader* shader, GLFWwindow* window, Texture* texture);
    ~Cube() override;

    // Takes the actor's pose as the whole model matrix.
    void update(float deltaTime) override;
    // The caller sets "model" (and the material) before drawing.
    void draw(Shader* shader) override;

    physics::RigidDynamic* actor = nullptr;  // non-owning, set by the physics set-up
    GLuint vao = 0;
    GLuint positionBuffer = 0;  // 24 positions
    GLuint normalBuffer = 0;    // 24 normals
    GLuint uvBuffer = 0;        // 24 texture coordinates
    GLuint indexBuffer = 0;     // 36 indices
    Shader* shader = nullptr;   // non-owning
    Texture* texture = nullptr; // non-owning, may be null
};

}  // namespace quarn::scene
