// The level: owns its objects, lights, textures, camera and physics world.
#pragma once

#include "gfx/shader.h"

struct GLFWwindow;

namespace quarn::scene {

class Scene {
public:
    explicit Scene(GLFWwindow* window) : window(window) {}

    void update(float deltaTime) {}
    void renderDepth(Shader* shader) {}
    void render(Shader* shader) {}
    void renderLightSources(Shader* shader) {}

    GLFWwindow* window = nullptr;
    bool shadowMapping = true;
    bool normalMapping = true;
    bool transparency = true;
    bool gameOver = false;
    bool gameWon = false;
};

}  // namespace quarn::scene
