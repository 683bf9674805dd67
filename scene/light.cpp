#include "scene/light.h"

#include <assimp/Importer.hpp>
#include <assimp/light.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "gfx/model.h"
#include "gfx/shader.h"

namespace quarn::scene {

namespace {

// The marker cube: edge 1 around the origin, 36 vertices of position and normal
// (24 bytes each); faces -z, +z, -x, +x, -y, +y.
const float kCubeVertices[36 * 6] = {
    // -z
    -0.5f, -0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    0.5f, -0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    0.5f, 0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    0.5f, 0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    -0.5f, 0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    -0.5f, -0.5f, -0.5f,  0.0f, 0.0f, -1.0f,
    // +z
    -0.5f, -0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    0.5f, -0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    0.5f, 0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    0.5f, 0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    -0.5f, 0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    -0.5f, -0.5f, 0.5f,  0.0f, 0.0f, 1.0f,
    // -x
    -0.5f, 0.5f, 0.5f,  -1.0f, 0.0f, 0.0f,
    -0.5f, 0.5f, -0.5f,  -1.0f, 0.0f, 0.0f,
    -0.5f, -0.5f, -0.5f,  -1.0f, 0.0f, 0.0f,
    -0.5f, -0.5f, -0.5f,  -1.0f, 0.0f, 0.0f,
    -0.5f, -0.5f, 0.5f,  -1.0f, 0.0f, 0.0f,
    -0.5f, 0.5f, 0.5f,  -1.0f, 0.0f, 0.0f,
    // +x
    0.5f, 0.5f, 0.5f,  1.0f, 0.0f, 0.0f,
    0.5f, 0.5f, -0.5f,  1.0f, 0.0f, 0.0f,
    0.5f, -0.5f, -0.5f,  1.0f, 0.0f, 0.0f,
    0.5f, -0.5f, -0.5f,  1.0f, 0.0f, 0.0f,
    0.5f, -0.5f, 0.5f,  1.0f, 0.0f, 0.0f,
    0.5f, 0.5f, 0.5f,  1.0f, 0.0f, 0.0f,
    // -y
    -0.5f, -0.5f, -0.5f,  0.0f, -1.0f, 0.0f,
    0.5f, -0.5f, -0.5f,  0.0f, -1.0f, 0.0f,
    0.5f, -0.5f, 0.5f,  0.0f, -1.0f, 0.0f,
    0.5f, -0.5f, 0.5f,  0.0f, -1.0f, 0.0f,
    -0.5f, -0.5f, 0.5f,  0.0f, -1.0f, 0.0f,
    -0.5f, -0.5f, -0.5f,  0.0f, -1.0f, 0.0f,
    // +y
    -0.5f, 0.5f, -0.5f,  0.0f, 1.0f, 0.0f,
    0.5f, 0.5f, -0.5f,  0.0f, 1.0f, 0.0f,
    0.5f, 0.5f, 0.5f,  0.0f, 1.0f, 0.0f,
    0.5f, 0.5f, 0.5f,  0.0f, 1.0f, 0.0f,
    -0.5f, 0.5f, 0.5f,  0.0f, 1.0f, 0.0f,
    -0.5f, 0.5f, -0.5f,  0.0f, 1.0f, 0.0f,
};

// The marker is drawn 4 units wide so it can be seen from the far end of the track.
constexpr float kMarkerScale = 4.0f;

}  // namespace

Light::Light(GLFWwindow* window, const aiLight* light) : SceneObject(mat4(1.0f), window) {
    // Placement, direction and ambient are the game's own; the file supplies only the type
    // and the two colours.
    type = static_cast<uint32_t>(light->mType);
    position = vec3(80.0f, 100.0f, -75.0f);
    direction = glm::normalize(vec3(0.0f, -0.8f, 0.3f));
    ambientColor = vec3(0.5f, 0.5f, 0.5f);
    diffuseColor = vec3(light->mColorDiffuse.r, light->mColorDiffuse.g, light->mColorDiffuse.b);
    specularColor = vec3(light->mColorSpecular.r, light->mColorSpecular.g, light->mColorSpecular.b);

    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCubeVertices), kCubeVertices, GL_STATIC_DRAW);
    // Positions only: the light-source program draws the marker unlit.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Light::~Light() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
}

void Light::draw(Shader* shader) {
    mat4 model(1.0f);
    model[0][0] = kMarkerScale;
    model[1][1] = kMarkerScale;
    model[2][2] = kMarkerScale;
    model[3] = vec4(position, 1.0f);
    shader->setMat4("model", model);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 36);
    glBindVertexArray(0);
}

void Light::setUniforms(Shader* shader) {
    // A program with some of the members gets those.
    shader->setUInt("light.type", type);
    shader->setVec3("light.position", position);
    shader->setVec3("light.direction", direction);
    shader->setVec3("light.ambientColor", ambientColor);
    shader->setVec3("light.diffuseColor", diffuseColor);
    shader->setVec3("light.specularColor", specularColor);
}

std::vector<std::unique_ptr<Light>> loadLights(GLFWwindow* window, const std::string& path) {
    std::vector<std::unique_ptr<Light>> lights;
    Assimp::Importer importer;
    // Lights need no post-processing, but while the level's import session holds the file
    // its parse serves (the models' post-processing leaves lights as they are).
    std::string errorText;
    const aiScene* scene = ImportSession::read(importer, path, 0, errorText);
    if (scene == nullptr) {
        std::printf("Unable to laod mesh: %s\n", errorText.c_str());
        std::fflush(stdout);
        return lights;
    }
    if (scene->mLights == nullptr || scene->mNumLights == 0) {
        std::printf("Scene does not contain lights: %s\n", importer.GetErrorString());
        std::fflush(stdout);
        return lights;
    }
    for (unsigned int i = 0; i < scene->mNumLights; ++i) {
        lights.push_back(std::make_unique<Light>(window, scene->mLights[i]));
    }
    return lights;
}

}  // namespace quarn::scene
