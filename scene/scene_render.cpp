// The Scene's three render passes: depth from the sun, the lit scene from the camera,
// and the unlit light markers.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>

#include "physics/actor.h"
#include "scene/heading_mark.h"
#include "scene/scene.h"

namespace quarn::scene {

namespace {

// The sun's shadow camera hovers this far above the player.
constexpr float kLightHeight = 40.0f;  // metres
// The hero's capsule centre stands this high over its feet.
constexpr float kHeroFeetBelowCentre = 1.3f;  // metres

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

// For the program in use; a program without the switch is left alone.
void setNormalMapping(Shader* shader, bool on) {
    shader->setInt("normalMappingEnabled", on ? 1 : 0);
}

void setTransparent(Shader* shader, bool on) {
    shader->setInt("textureTransparent", on ? 1 : 0);
}

// The rock that ended the run glows red, flashing hot through the moment of the loss (every
// tenth of a second, long enough to be seen in a frame at 4 frames a second, which may show
// a flash or not). The main program draws a tinted surface in the tint times its brightness.
constexpr float kFlashPeriod = 0.2f;            // seconds, one hot and one red half
const vec3 kHitRockTint(1.4f, 0.2f, 0.1f);
const vec3 kHitRockFlash(3.0f, 1.0f, 0.5f);     // over 1: it blooms

// The falling box at the start is ice, not the finish crate's wood.
const vec3 kFallingBoxTint(0.55f, 0.75f, 1.1f);
// The spot on the crate's top where the hero's centre must come down to win: a square the
// finish window's width, glowing green, a hair over the lid so that it never flickers into it.
const vec3 kWinSpotTint(0.35f, 1.6f, 0.45f);
constexpr float kWinSpotThickness = 0.03f;  // metres
constexpr float kWinSpotLift = 0.01f;       // metres over the lid

// A surface drawn in one colour times its brightness (the main program's tint); off: as it is.
void setTint(Shader* shader, const vec3& colour, bool on) {
    shader->setVec4("ghostTint", on ? vec4(colour, 1.0f) : vec4(0.0f));
}

void setHitRockTint(Shader* shader, float lossAge, bool on) {
    const bool hot = lossAge >= 0.0f && lossAge < kLossMoment && std::fmod(lossAge, kFlashPeriod) < 0.5f * kFlashPeriod;
    setTint(shader, hot ? kHitRockFlash : kHitRockTint, on);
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

vec3 Scene::wantedLightEye() const {
    const vec3 eye = player->getPosition() + vec3(0.0f, kLightHeight, 0.0f);
    return vec3(lightRotation(lights[0]->getOrientation()) * vec4(eye, 1.0f));
}

// The box as it stands; before any shadow pass placed it, where the first would.
mat4 Scene::lightView() const {
    if (shadowCache.placed) {
        return shadowCache.lightView(lights[0]->getOrientation());
    }
    ShadowCache fresh;
    fresh.placeBox(wantedLightEye(), shadowCache.texels);
    return fresh.lightView(lights[0]->getOrientation());
}

// The hero and the spinning rock move all the time; a simulated body (the falling box, the
// crate) moves while it is awake. The rest of the level never moves.
bool Scene::isMover(const SceneObject* object) const {
    if (object == player || object == spinningRock.get()) {
        return true;
    }
    if (object == cube.get()) {
        return cube->actor != nullptr && !cube->actor->isSleeping();
    }
    const auto* geometry = dynamic_cast<const Geometry*>(object);
    return geometry != nullptr && geometry->dynamicActor != nullptr && !geometry->dynamicActor->isSleeping();
}

mat4 Scene::cameraView() const {
    return lookAt(camera->drawEye, camera->drawEye + camera->drawDirection, camera->drawUp);
}

mat4 Scene::cameraProjection() const {
    return perspective(camera->fieldOfView * kDegToRad,
                       static_cast<float>(camera->width) / static_cast<float>(camera->height), camera->nearPlane,
                       camera->farPlane);
}

// ---- Shadow pass: the scene's depth as the sun sees it, every caster at once.
void Scene::renderDepth(Shader* shader) {
    if (shadowCache.placeBox(wantedLightEye(), shadowCache.texels)) {
        shadowCache.stillMapValid = false;
    }
    const mat4 view = lightView();
    shader->setMat4("lightView", view);
    drawObjects({shader, shader, shader, shader}, view, lightProjection(), false);
}

// ---- Shadow pass as the frame draws it: the still casters from their cache, what moves
// drawn over them. Taking the nearer depth of the two is the depth test's work.
void Scene::renderShadows(Shader* shader, const ShadowMaps& maps) {
    const bool boxMoved = shadowCache.placeBox(wantedLightEye(), maps.size);
    // The still casters as they stand now, in lists kept from frame to frame.
    std::vector<const SceneObject*>& still = stillCastersNow;
    std::vector<mat4>& stillPoses = stillPosesNow;
    still.clear();
    stillPoses.clear();
    const auto noteIfStill = [&](const SceneObject* object) {
        if (!isMover(object)) {
            still.push_back(object);
            stillPoses.push_back(object->drawMatrix);
        }
    };
    for (const std::unique_ptr<SceneObject>& object : objects) {
        noteIfStill(object.get());
    }
    noteIfStill(spinningRock.get());
    noteIfStill(cube.get());

    const mat4 view = lightView();
    shader->setMat4("lightView", view);
    const PassPrograms programs{shader, shader, shader, shader};
    const bool stillMapCurrent = shadowCache.stillMapValid && !boxMoved && still == shadowCache.stillCasters &&
                                 stillPoses == shadowCache.stillPoses &&
                                 shadowsInWireframe == drawSwitches.wireframe;
    if (!stillMapCurrent) {
        glBindFramebuffer(GL_FRAMEBUFFER, maps.stillFramebuffer);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawObjects(programs, view, lightProjection(), false, Casters::Still);
        glCopyImageSubData(maps.stillTexture, GL_TEXTURE_2D, 0, 0, 0, 0, maps.texture, GL_TEXTURE_2D, 0, 0, 0, 0,
                           maps.size, maps.size, 1);
        shadowCache.stillMapValid = true;
        shadowCache.stillCasters.swap(still);
        shadowCache.stillPoses.swap(stillPoses);
        shadowCache.moverPatches.clear();
        shadowsInWireframe = drawSwitches.wireframe;
        ++shadowCache.stillDraws;
    } else {
        // Where the movers were drawn last frame, the still depths come back.
        for (const TexelRect& patch : shadowCache.moverPatches) {
            glCopyImageSubData(maps.stillTexture, GL_TEXTURE_2D, 0, patch.x0, patch.y0, 0, maps.texture,
                               GL_TEXTURE_2D, 0, patch.x0, patch.y0, 0, patch.x1 - patch.x0, patch.y1 - patch.y0, 1);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, maps.framebuffer);
    drawObjects(programs, view, lightProjection(), false, Casters::Movers);
    collectMoverPatches(maps.size);
}

void Scene::collectMoverPatches(int texels) {
    const mat4 lightSpace = lightProjection() * lightView();
    shadowCache.moverPatches.clear();
    const auto note = [&](const SceneObject* object, const Bounds& bounds) {
        if (!isMover(object)) {
            return;
        }
        // Without a box of its own, the mover may have drawn anywhere.
        const TexelRect patch = bounds.min == bounds.max
                                    ? TexelRect{0, 0, texels, texels}
                                    : texelRectOf(lightSpace, object->drawMatrix, bounds.min, bounds.max, texels);
        if (!patch.empty()) {
            shadowCache.moverPatches.push_back(patch);
        }
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        note(objects[i].get(), i < objectBounds.size() ? objectBounds[i] : Bounds{});
    }
    note(spinningRock.get(), spinningRockBounds);
    // The falling box is the unit cube, scaled by its matrix.
    note(cube.get(), Bounds{vec3(-0.5f), vec3(0.5f)});
}

// ---- Main pass: the lit scene from the camera. Given the main program, each object is
// drawn with the main program's build for its kind of surface; any other program draws
// everything itself.
void Scene::render(Shader* shader) {
    PassPrograms programs{shader, shader, shader, shader};
    if (shader == mainProgram && surfacePrograms.plain && surfacePrograms.mapped && surfacePrograms.water) {
        programs.plain = surfacePrograms.plain.get();
        programs.mapped = surfacePrograms.mapped.get();
        programs.water = surfacePrograms.water.get();
        programs.faded = surfacePrograms.faded.get();
    }
    drawObjects(programs, cameraView(), cameraProjection(), true);
    ghost.draw(programs.plain, *player, camera->drawEye);
    glUseProgram(shader->program);
}

// The uniforms that hold for a whole pass, set on the program in use.
void Scene::setPassUniforms(Shader* shader, const mat4& view, const mat4& projection) {
    shader->setInt("shadowMappingEnabled", shadowMapping ? 1 : 0);
    shader->setMat4("lightSpaceMatrix", lightProjection() * lightView());
    shader->setVec3("lightPosition", lights[0]->getPosition());
    shader->setVec3("worldEye", camera->drawEye);
    // Where the water darkens under the hero, so that a landing on the lake's edge can be judged.
    shader->setVec3("heroFeet", vec3(player->drawMatrix[3]) - vec3(0.0f, kHeroFeetBelowCentre, 0.0f));
    if (shader->hasUniform("view") && shader->hasUniform("projection")) {
        shader->setMat4("view", view);
        shader->setMat4("projection", projection);
    }
    lights[0]->setUniforms(shader);
}

// Every program of the pass leaves it with normal mapping and the water's switch off.
void Scene::drawObjects(const PassPrograms& programs, const mat4& view, const mat4& projection, bool cullToView,
                        Casters casters) {
    const auto wanted = [this, casters](const SceneObject* object) {
        return casters == Casters::All || isMover(object) == (casters == Casters::Movers);
    };
    const std::array<Shader*, 5> all = {programs.given, programs.plain, programs.mapped, programs.water,
                                        programs.faded};
    Shader* current = nullptr;
    for (size_t k = 0; k < all.size(); ++k) {
        if (all[k] != nullptr && std::find(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(k), all[k]) ==
                                     all.begin() + static_cast<std::ptrdiff_t>(k)) {
            current = all[k];
            glUseProgram(current->program);
            setPassUniforms(current, view, projection);
        }
    }
    const auto use = [&current](Shader* shader) {
        if (shader != current) {
            glUseProgram(shader->program);
            current = shader;
        }
    };

    // The main pass may skip what the camera cannot see; the shadow pass draws
    // everything, since shadows fall into view from outside it.
    const bool culling = cullToView && drawSwitches.frustumCulling && objectBounds.size() == objects.size();
    const Frustum frustum(projection * view);
    uint32_t drawn = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* object = objects[i].get();
        if ((culling && !isInView(i, frustum)) || !wanted(object)) {
            continue;
        }
        // A decoration in the chase camera's way thins out through a screen door (no sorting,
        // depth stays right) and is not drawn once it is gone; shadows keep it whole.
        const float opacity = cullToView ? decorationFade.opacity(object) : 1.0f;
        if (opacity <= 0.0f) {
            continue;
        }
        const bool fading = opacity < 1.0f && programs.faded != nullptr;
        const auto* geometry = dynamic_cast<const Geometry*>(object);
        const bool mapped = normalMapping && geometry != nullptr && geometry->hasNormalMap;
        // Only the water is blended, in its place in the list: it is drawn after the
        // terrain and rocks it shows through.
        const bool water = i == kWaterIndex && transparency;
        Shader* shader = water ? programs.water : fading ? programs.faded : mapped ? programs.mapped : programs.plain;
        use(shader);
        if (fading) {
            shader->setFloat("opacity", opacity);
        }
        if (water) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            setTransparent(shader, true);
        }
        setNormalMapping(shader, mapped);
        const bool hit = cullToView && object == hitRock;
        if (hit) {
            setHitRockTint(shader, run.lossAge(), true);
        }
        // The ground shows where the snow stops holding the hero: its faces too steep to stand on.
        shader->setInt("groundSurface", object == ground ? 1 : 0);
        object->draw(shader);
        shader->setInt("groundSurface", 0);
        if (hit) {
            setHitRockTint(shader, run.lossAge(), false);
        }
        setNormalMapping(shader, false);
        if (water) {
            setTransparent(shader, false);
            glDisable(GL_BLEND);
        }
        ++drawn;
        clearNormalAndColourUnits();
    }

    const bool rockMapped = normalMapping && spinningRock->hasNormalMap;
    use(rockMapped ? programs.mapped : programs.plain);
    if (wanted(spinningRock.get())) {
        setNormalMapping(current, rockMapped);
        spinningRock->draw(current);
        setNormalMapping(current, false);
        ++drawn;
    }

    // The crate sets no material of its own and shows the one its program had last, the
    // spinning rock's: it is drawn with the rock's program. Its own normal map is bound,
    // but it is drawn unmapped.
    if (wanted(cube.get())) {
        current->setMat4("model", cube->drawMatrix);
        textures[7]->bind(textures[7]->unit);
        setTint(current, kFallingBoxTint, cullToView);
        cube->draw(current);
        ++drawn;
    }
    // The winning spot on the crate's lid, in the main pass only: it casts no shadow.
    if (cullToView && current->hasUniform("model")) {
        const vec3 crate = vec3(objects[kFinishIndex]->drawMatrix[3]);
        const vec3 spot = crate + vec3(0.0f, kCrateHalfExtent + kWinSpotLift + 0.5f * kWinSpotThickness, 0.0f);
        const mat4 model = glm::scale(glm::translate(mat4(1.0f), spot),
                                      vec3(2.0f * kFinishHalfWidth, kWinSpotThickness, 2.0f * kFinishHalfWidth));
        current->setMat4("model", model);
        setTint(current, kWinSpotTint, true);
        cube->draw(current);
    }
    // Which way the hero faces, on the snow ahead of him: the chase view's only, while he runs.
    if (cullToView && camera->followMode && !gameOver && !gameWon) {
        drawHeadingMark(current, *cube, player->drawMatrix, terrainHeight, water != nullptr ? water->getPosition().y : -1e9f);
    }
    setTint(current, vec3(0.0f), false);
    clearNormalAndColourUnits();
    if (cullToView) {
        mainPassDrawCount = drawn;
    }
}

// ---- Light-source pass: the sun's marker and the arrows, unlit.
void Scene::renderLightSources(Shader* shader) {
    shader->setMat4("view", cameraView());
    shader->setMat4("projection", cameraProjection());
    // The program paints the sky with the sun's marker; its clouds drift with skyTime.
    shader->setFloat("skyTime", skyTime);
    // The sky takes the level light's colour: each track's time of day.
    shader->setVec3("sunColour", lights[0]->diffuseColor);
    shader->setInt("paintSky", 1);
    lights[0]->draw(shader);
    shader->setInt("paintSky", 0);
    // An arrow in the chase camera's way is blended out (drawn after all it could hide) and
    // not drawn once it is gone; a program without the opacity draws it whole.
    const bool canFade = shader->hasUniform("opacity");
    for (const std::unique_ptr<SceneObject>& arrow : arrows) {
        const float opacity = decorationFade.opacity(arrow.get());
        if (opacity <= 0.0f) {
            continue;
        }
        const bool fading = opacity < 1.0f && canFade;
        if (fading) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            shader->setFloat("opacity", opacity);
        }
        arrow->draw(shader);
        if (fading) {
            shader->setFloat("opacity", 1.0f);
            glDisable(GL_BLEND);
        }
    }
}

}  // namespace quarn::scene
