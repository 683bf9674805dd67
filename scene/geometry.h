// One named node of a model file placed in the level, optionally following a physics
// actor. Owned by the Scene; owns its Model, not its textures or actors.
#pragma once

#include <memory>
#include <string>

#include "gfx/model.h"
#include "scene/scene_object.h"

namespace quarn {
class Texture;
}

namespace quarn::physics {
class RigidStatic;
class RigidDynamic;
}  // namespace quarn::physics

namespace quarn::scene {

class Geometry : public SceneObject {
public:
    // matrix acts first, in the node's own frame: modelMatrix = node transform · matrix.
    Geometry(Shader* shader, GLFWwindow* window, const std::string& path, const char* nodeName, Texture* texture,
             const mat4& matrix);
    // The same, with a normal map bound on its own unit at every draw.
    Geometry(Shader* shader, GLFWwindow* window, const std::string& path, const char* nodeName, Texture* texture,
             Texture* normalMap, const mat4& matrix);

    // Follows the actor's pose when there is one.
    void update(float deltaTime) override;
    void draw(Shader* shader) override;

    std::unique_ptr<Model> model;
    bool hasActor = false;
    bool useStaticActor = true;                      // which of the two actors update reads
    physics::RigidStatic* staticActor = nullptr;     // non-owning, set by the physics set-up
    physics::RigidDynamic* dynamicActor = nullptr;   // non-owning, set by the physics set-up
    Texture* normalMap = nullptr;                    // non-owning
    bool hasNormalMap = false;
};

}  // namespace quarn::scene
