// The Scene's three render passes: depth from the sun, the lit scene from the camera,
// and the unlit light markers.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/gtc/type_ptr.hpp>

#include "app/render_settings.h"
#include "scene/scene.h"

namespace quarn::scene {

namespace {

// The sun's shadow camera hovers this far above the player.
constexpr float kLightHeight = 40.0f;  // metres

// The sun's orthographic box: 200 m square around the player, 1 to 75 m deep along the
// light, which covers everything the chase camera sees with depth to spare.
mat4 lightProjection() {
    mat4 p(0.0f);
    p[0][0] = 2.0f / 200.0f;
    p[1][1] = 2.0f / 200.0f;
    p[2][2] = -2.0f / 74.0f;
    p[3][0] = -0.0f;
    p[3][1] = -0.0f;
    p[3][2] = -76.0f / 74.0f;
    p[3][3] = 1.0f;
    return p;
}

GLint location(Shader* shader, const char* name) {
    return glGetUniformLocation(shader->program, name);
}

// For the program in use.
void setNormalMapping(Shader* shader, bool on) {
    const GLint normalMappingLocation = location(shader, "normalMappingEnabled");
    if (normalMappingLocation != -1) {
        glUniform1i(normalMappingLocation, on ? 1 : 0);
    }
}

void clearNormalAndColourUnits() {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

// Whether any part of the object's box, carried to the world by its model matrix, can
// be inside the view. An object without geometry is never culled.
bool Scene::isInView(size_t index, const Frustum& frustum) const {
    const Bounds& local = objectBounds[index];
    if (local.min == local.max) {
        return true;
    }
    const mat4& m = objects[index]->drawMatrix;
    vec3 worldMin(0.0f);
    vec3 worldMax(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        const vec3 p((corner & 1) != 0 ? local.max.x : local.min.x, (corner & 2) != 0 ? local.max.y : local.min.y,
                     (corner & 4) != 0 ? local.max.z : local.min.z);
        const vec3 world = vec3(m * vec4(p, 1.0f));
        worldMin = corner == 0 ? world : glm::min(worldMin, world);
        worldMax = corner == 0 ? world : glm::max(worldMax, world);
    }
    return frustum.intersectsBox(worldMin, worldMax);
}

mat4 Scene::lightView() const {
    const vec3 eye = player->getPosition() + vec3(0.0f, kLightHeight, 0.0f);
    return lookAt(eye, eye + lights[0]->getOrientation(), vec3(0.0f, 1.0f, 0.0f));
}

mat4 Scene::cameraView() const {
    return lookAt(camera->drawEye, camera->drawEye + camera->drawDirection, camera->drawUp);
}

mat4 Scene::cameraProjection() const {
    return perspective(camera->fieldOfView * kDegToRad,
                       static_cast<float>(camera->width) / static_cast<float>(camera->height), camera->nearPlane,
                       camera->farPlane);
}

// ---- Shadow pass: the scene's depth as the sun sees it.
void Scene::renderDepth(Shader* shader) {
    const mat4 view = lightView();
    const GLint lightViewLocation = location(shader, "lightView");
    if (lightViewLocation != -1) {
        glUniformMatrix4fv(lightViewLocation, 1, GL_FALSE, glm::value_ptr(view));
    }
    drawObjects(shader, shader, view, lightProjection(), false);
}

// ---- Main pass: the lit scene from the camera. With the main program, everything but the
// water is drawn with its build for opaque surfaces; any other program draws everything.
void Scene::render(Shader* shader) {
    Shader* opaque = shader == mainProgram && opaqueShader != nullptr ? opaqueShader.get() : shader;
    drawObjects(shader, opaque, cameraView(), cameraProjection(), true);
    glUseProgram(shader->program);
}

// The uniforms that hold for a whole pass, set on the program in use.
void Scene::setPassUniforms(Shader* shader, const mat4& view, const mat4& projection) {
    const GLint viewLocation = location(shader, "view");
    const GLint projectionLocation = location(shader, "projection");
    const GLint shadowMappingLocation = location(shader, "shadowMappingEnabled");
    const GLint lightSpaceLocation = location(shader, "lightSpaceMatrix");
    const GLint lightPositionLocation = location(shader, "lightPosition");
    const GLint worldEyeLocation = location(shader, "worldEye");

    const mat4 lightSpace = lightProjection() * lightView();
    if (shadowMappingLocation != -1) {
        glUniform1i(shadowMappingLocation, shadowMapping ? 1 : 0);
    }
    if (lightSpaceLocation != -1) {
        glUniformMatrix4fv(lightSpaceLocation, 1, GL_FALSE, glm::value_ptr(lightSpace));
    }
    if (lightPositionLocation != -1) {
        const vec3 position = lights[0]->getPosition();
        glUniform3f(lightPositionLocation, position.x, position.y, position.z);
    }
    if (worldEyeLocation != -1) {
        const vec3 eye = camera->drawEye;
        glUniform3fv(worldEyeLocation, 1, glm::value_ptr(eye));
    }
    if (viewLocation != -1 && projectionLocation != -1) {
        glUniformMatrix4fv(viewLocation, 1, GL_FALSE, glm::value_ptr(view));
        glUniformMatrix4fv(projectionLocation, 1, GL_FALSE, glm::value_ptr(projection));
    }
    lights[0]->setUniforms(shader);
}

// `shader` draws the water, `opaque` everything else (the same program in the shadow pass).
// Each leaves the pass with normal mapping and the water's switch off.
void Scene::drawObjects(Shader* shader, Shader* opaque, const mat4& view, const mat4& projection, bool cullToView) {
    if (opaque != shader) {
        glUseProgram(shader->program);
        setPassUniforms(shader, view, projection);
    }
    glUseProgram(opaque->program);
    setPassUniforms(opaque, view, projection);

    const GLint modelLocation = location(opaque, "model");
    const GLint transparentLocation = location(shader, "textureTransparent");

    // The main pass may skip what the camera cannot see; the shadow pass draws
    // everything, since shadows fall into view from outside it.
    const bool culling = cullToView && renderSettings.frustumCulling && objectBounds.size() == objects.size();
    const Frustum frustum(projection * view);
    uint32_t drawn = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* object = objects[i].get();
        if (culling && !isInView(i, frustum)) {
            continue;
        }
        const auto* geometry = dynamic_cast<const Geometry*>(object);
        const bool mapped = normalMapping && geometry != nullptr && geometry->hasNormalMap;
        // Only the water is blended, in its place in the list: it is drawn after the
        // terrain and rocks it shows through.
        if (i == kWaterIndex && transparency) {
            glUseProgram(shader->program);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (transparentLocation != -1) {
                glUniform1i(transparentLocation, 1);
            }
            setNormalMapping(shader, mapped);
            object->draw(shader);
            setNormalMapping(shader, false);
            if (transparentLocation != -1) {
                glUniform1i(transparentLocation, 0);
            }
            glDisable(GL_BLEND);
            glUseProgram(opaque->program);
        } else {
            setNormalMapping(opaque, mapped);
            object->draw(opaque);
        }
        ++drawn;
        clearNormalAndColourUnits();
    }

    setNormalMapping(opaque, normalMapping && spinningRock->hasNormalMap);
    spinningRock->draw(opaque);
    setNormalMapping(opaque, false);

    if (modelLocation != -1) {
        glUniformMatrix4fv(modelLocation, 1, GL_FALSE, glm::value_ptr(cube->drawMatrix));
    }
    textures[7]->bind(textures[7]->unit);
    cube->draw(opaque);
    drawn += 2;
    clearNormalAndColourUnits();
    if (cullToView) {
        mainPassDrawCount = drawn;
    }
}

// ---- Light-source pass: the sun's marker and the arrows, unlit.
void Scene::renderLightSources(Shader* shader) {
    const mat4 view = cameraView();
    const mat4 projection = cameraProjection();
    glUniformMatrix4fv(location(shader, "view"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(location(shader, "projection"), 1, GL_FALSE, glm::value_ptr(projection));
    // The program paints the sky with the sun's marker; its clouds drift with the clock.
    const GLint skyTime = location(shader, "skyTime");
    if (skyTime != -1) {
        glUniform1f(skyTime, static_cast<float>(glfwGetTime()));
    }
    const GLint paintSky = location(shader, "paintSky");
    if (paintSky != -1) {
        glUniform1i(paintSky, 1);
    }
    lights[0]->draw(shader);
    if (paintSky != -1) {
        glUniform1i(paintSky, 0);
    }
    for (const std::unique_ptr<SceneObject>& arrow : arrows) {
        arrow->draw(shader);
    }
}

}  // namespace quarn::scene
