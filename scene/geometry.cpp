#include "scene/geometry.h"

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "physics/actor.h"

namespace quarn::scene {

Geometry::Geometry(Shader* shader, GLFWwindow* window, const std::string& path, const char* nodeName,
                   Texture* texture, const mat4& matrix)
    : Geometry(shader, window, path, nodeName, texture, nullptr, matrix) {
    hasNormalMap = false;
}

Geometry::Geometry(Shader* shader, GLFWwindow* window, const std::string& path, const char* nodeName,
                   Texture* texture, Texture* normalMap, const mat4& matrix)
    : SceneObject(matrix, window), normalMap(normalMap), hasNormalMap(true) {
    model = std::make_unique<Model>(shader, path, nodeName, texture);
    // The given matrix acts first, in the node's own frame; the level passes the
    // identity, so an object sits where its node sits in the file.
    modelMatrix = model->transform * matrix;
    SceneObject::snapshotPose();
}

void Geometry::update(float deltaTime) {
    if (!hasActor) {
        return;
    }
    const physics::Actor* actor = useStaticActor ? static_cast<const physics::Actor*>(staticActor)
                                                 : static_cast<const physics::Actor*>(dynamicActor);
    if (actor == nullptr) {
        return;
    }
    // The whole matrix follows the actor: the node's rotation and scale from the file are
    // replaced by the actor's rigid pose.
    const physics::Transform pose = actor->getGlobalPose();
    modelMatrix = poseToMatrix(pose.q.x, pose.q.y, pose.q.z, pose.q.w, pose.p);
}

void Geometry::draw(Shader* shader) {
    shader->setMat4("model", drawMatrix);
    // Bound even while normal mapping is switched off: the main pass only flips the
    // "normalMappingEnabled" uniform, and clears units 2 and 0 after each object.
    if (hasNormalMap && normalMap != nullptr) {
        normalMap->bind(normalMap->unit);
    }
    model->draw(shader);
}

}  // namespace quarn::scene
