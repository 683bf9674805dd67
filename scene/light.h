// The level's light source: the parameters the lit shaders read and a small cube that
// shows where it is. The Scene owns the list that loadLights returns.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene_object.h"

struct aiLight;

namespace quarn::scene {

class Light : public SceneObject {
public:
    // Copies what it keeps from light, which dies with its importer.
    Light(GLFWwindow* window, const aiLight* light);
    ~Light() override;

    void update(float deltaTime) override {}
    // The marker cube, 4 units wide, centred on position.
    void draw(Shader* shader) override;
    vec3 getPosition() const override { return position; }
    vec3 getOrientation() const override { return direction; }

    // Uploads the "light.*" uniforms to shader's program (which must be in use); a
    // program with none of them receives nothing.
    void setUniforms(Shader* shader);

    GLuint vao = 0;
    GLuint vbo = 0;
    uint32_t type = 0;  // aiLightSourceType of the imported light
    vec3 position = vec3(0.0f);
    vec3 direction = vec3(0.0f);  // unit, the way the light shines
    vec3 ambientColor = vec3(0.0f);
    vec3 diffuseColor = vec3(0.0f);
    vec3 specularColor = vec3(0.0f);
};

inline const char* const kLevelFile = "Model/SnowTerrain/track1.dae";

// One Light per light of the file, in the file's order; empty when the import fails.
std::vector<std::unique_ptr<Light>> loadLights(GLFWwindow* window, const std::string& path = kLevelFile);

}  // namespace quarn::scene
