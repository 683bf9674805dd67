// The level: owns its objects, lights, textures, animation frames, camera and the
// physics world's set-up; runs the game rules each frame and draws itself in three
// passes. Start-up owns the one Scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "physics/controller.h"
#include "scene/camera.h"
#include "scene/cube.h"
#include "scene/frustum.h"
#include "scene/geometry.h"
#include "scene/light.h"
#include "scene/plome.h"

struct GLFWwindow;

namespace quarn {
class Mesh;
}

namespace quarn::physics {
class Foundation;
class Physics;
class Cooking;
class World;
class RigidStatic;
class TriangleMesh;
}  // namespace quarn::physics

namespace quarn::scene {

// Index of the blended water in `objects`, and of the crate that marks the finish.
constexpr size_t kWaterIndex = 16;
constexpr size_t kFinishIndex = 17;

class Scene : public physics::ControllerHitReport {
public:
    Scene(GLFWwindow* window, Shader* mainShader, physics::Physics* physics, physics::Foundation* foundation,
          physics::Cooking* cooking);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The game's step: physics, R, objects, animations, camera, fall and finish.
    void update(float deltaTime);

    // Depth from the sun into the bound shadow map.
    void renderDepth(Shader* shader);
    // The lit scene from the camera into the bound target.
    void render(Shader* shader);
    // The sun's marker and the four arrows.
    void renderLightSources(Shader* shader);

    // A rock touched by the player's capsule loses the run.
    void onShapeHit(const physics::ControllerShapeHit& hit) override;
    void onControllerHit(const physics::ControllersHit& hit) override {}
    void onObstacleHit(const physics::ControllerObstacleHit& hit) override {}

    // Why the level cannot be played, in one line naming the file or the node; empty when
    // it can. When set, construction stopped before anything was built and start-up ends.
    std::string levelError;

    GLFWwindow* window = nullptr;
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<std::unique_ptr<Light>> lights;
    std::unique_ptr<Camera> camera;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Texture>> crashFrames;
    std::vector<std::unique_ptr<Texture>> waterFrames;
    std::vector<std::unique_ptr<SceneObject>> arrows;
    Plome* player = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* finishLine = nullptr;
    SceneObject* monitor = nullptr;
    SceneObject* water = nullptr;
    std::unique_ptr<Cube> cube;
    // A rock turning in the air over the track, drawn after the list; no physics.
    std::unique_ptr<Geometry> spinningRock;

    physics::ControllerManager* controllerManager = nullptr;
    physics::Foundation* foundation = nullptr;
    physics::Physics* physics = nullptr;
    physics::World* pxScene = nullptr;
    physics::Cooking* cooking = nullptr;

    bool shadowMapping = true;
    bool normalMapping = true;
    bool transparency = true;
    bool gameOver = false;
    bool gameWon = false;

    std::vector<physics::RigidStatic*> rockActors;
    float videoTimer = 0.0f;  // seconds since the animated textures last advanced
    uint32_t crashFrameIndex = 0;
    uint32_t waterFrameIndex = 0;

    // Draw calls issued by the last main pass; lets tests see what culling saved.
    uint32_t mainPassDrawCount = 0;

private:
    // An axis-aligned box in an object's own frame.
    struct Bounds {
        vec3 min = vec3(0.0f);
        vec3 max = vec3(0.0f);
    };

    void loadVideoFrames();
    void computeObjectBounds();
    bool isInView(size_t index, const Frustum& frustum) const;
    // False when the world cannot be made (the messages are printed).
    bool createPhysicsWorld();
    void createPhysicsActors();
    void drawObjects(Shader* shader, const mat4& view, const mat4& projection, bool cullToView);
    mat4 lightView() const;
    mat4 cameraView() const;
    mat4 cameraProjection() const;

    std::vector<Bounds> objectBounds;  // one per entry of objects
};

// Cooks the mesh's CPU copies into a collision mesh; null when cooking fails.
physics::TriangleMesh* cookTerrainMesh(const Mesh* mesh, physics::Physics* physics, physics::Cooking* cooking);

}  // namespace quarn::scene
