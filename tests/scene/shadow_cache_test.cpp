// The shadow pass as the frame draws it on the generated level: the still casters' map is
// drawn only when the sun's box or one of them moves, the map the main pass reads is the
// same as every caster drawn at once, and the shadows of still things stay put on the
// ground while the hero walks.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/frame_loop.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "physics/actor.h"
#include "physics/controller.h"
#include "scene/plome.h"
#include "tests/support/fixed_camera.h"
#include "tests/support/scene_fixture.h"

namespace quarn {
namespace {

using test::SceneTest;

class ShadowCacheTest : public SceneTest {
protected:
    void TearDown() override {
        if (renderTargets.shadowMapSize != kShadowMapSize) {
            renderTargets.resizeShadowMaps(kShadowMapSize);
        }
        if (referenceFramebuffer != 0) {
            glDeleteFramebuffers(1, &referenceFramebuffer);
            glDeleteTextures(1, &referenceTexture);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
        SceneTest::TearDown();
    }

    void shadowPass() { drawShadowPass(*level); }

    // What the frame's map must hold: every caster drawn at once into a map of our own, as
    // the shadow pass drew before the still map was kept (front faces culled, as it culls).
    // Drawn by the scene's uncached depth pass, not through the cache it checks.
    std::vector<float> everyCasterAtOnce() {
        if (referenceFramebuffer == 0) {
            glGenFramebuffers(1, &referenceFramebuffer);
            glGenTextures(1, &referenceTexture);
            glBindTexture(GL_TEXTURE_2D, referenceTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, kShadowMapFormat, renderTargets.shadowMapSize, renderTargets.shadowMapSize,
                         0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, referenceFramebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, referenceTexture, 0);
            glDrawBuffer(GL_NONE);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, referenceFramebuffer);
        glViewport(0, 0, renderTargets.shadowMapSize, renderTargets.shadowMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(depthShader->program);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        level->renderDepth(depthShader.get());
        glCullFace(GL_BACK);
        glDisable(GL_CULL_FACE);
        return depths(referenceFramebuffer);
    }

    std::vector<float> depths(GLuint framebuffer) {
        std::vector<float> values(
            static_cast<size_t>(renderTargets.shadowMapSize) * static_cast<size_t>(renderTargets.shadowMapSize), -1.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, renderTargets.shadowMapSize, renderTargets.shadowMapSize, GL_DEPTH_COMPONENT, GL_FLOAT,
                     values.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return values;
    }

    // The hero stood at `spot` (its centre), drawn there, its limbs with it.
    void putHero(const vec3& spot) {
        scene::Plome* hero = level->player;
        hero->controller->setPosition(physics::ExtendedVec3(spot.x, spot.y, spot.z));
        hero->setPosition(spot.x, spot.y, spot.z);
        hero->update(0.0f);
        level->snapshotPoses();
    }

    // The lit scene from a camera held at eye, looking at target, as the main pass draws it.
    std::vector<float> picture(const vec3& eye, const vec3& target) {
        test::holdCamera(*level, eye, target);
        const GLsizei width = static_cast<GLsizei>(renderSettings.windowWidth);
        const GLsizei height = static_cast<GLsizei>(renderSettings.windowHeight);
        drawMainPass(*level, width, height);
        std::vector<float> pixels(static_cast<size_t>(width * height * 3), -1.0f);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    GLuint referenceFramebuffer = 0;
    GLuint referenceTexture = 0;
};

size_t differingValues(const std::vector<float>& a, const std::vector<float>& b, float tolerance) {
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance) {
            ++count;
        }
    }
    return count;
}

// What changes from one frame to the next, and whether the still map must be drawn again.
struct WorldChange {
    const char* what;
    bool stillMapDrawn;
};

// Frame after frame, the map the main pass reads holds exactly what drawing every caster at
// once gives, whatever moved, and the still map is drawn again only when the sun's box or a
// still caster moved. On the full map and on a smaller one.
TEST_F(ShadowCacheTest, StillMapIsDrawnOnlyWhenTheWorldChangesAndTheMapStaysExact) {
    const WorldChange changes[] = {
        {"nothing", false},
        {"the spinning rock turns", false},
        {"the hero walks 3 m", false},
        {"the hero walks 3 m more", false},
        {"a rock is moved", true},
        {"the hero walks 20 m: the sun's box moves", true},
        {"the crate wakes up", true},
        {"the crate is pushed", false},
        {"the crate falls asleep where it is", true},
        {"nothing", false},
    };
    for (const GLsizei size : {kShadowMapSize, GLsizei{1024}}) {
        SCOPED_TRACE(testing::Message() << size << " texels");
        if (size != renderTargets.shadowMapSize) {
            renderTargets.resizeShadowMaps(size);
            if (referenceFramebuffer != 0) {
                glDeleteFramebuffers(1, &referenceFramebuffer);
                glDeleteTextures(1, &referenceTexture);
                referenceFramebuffer = 0;
            }
        }
        const vec3 start = level->player->getPosition();
        scene::Geometry* rock = static_cast<scene::Geometry*>(level->objects[3].get());
        const mat4 rockStart = rock->modelMatrix;
        auto* crate = static_cast<scene::Geometry*>(level->objects[scene::kFinishIndex].get());
        physics::RigidDynamic* crateBody = crate->dynamicActor;
        ASSERT_NE(crateBody, nullptr);
        // At rest, as the level's bodies are once they have settled.
        crateBody->putToSleep();
        if (level->cube->actor != nullptr) {
            level->cube->actor->putToSleep();
        }
        putHero(start);
        shadowPass();
        const uint64_t first = level->shadowCache.stillDraws;
        vec3 hero = start;
        for (const WorldChange& change : changes) {
            SCOPED_TRACE(change.what);
            const std::string what = change.what;
            if (what == "the spinning rock turns") {
                level->spinningRock->modelMatrix = rotate(level->spinningRock->modelMatrix, 0.3f, vec3(1.0f, 1.0f, 0.0f));
                level->snapshotPoses();
            } else if (what.rfind("the hero walks", 0) == 0) {
                hero += vec3(0.0f, 0.0f, what.find("20 m") != std::string::npos ? -20.0f : -3.0f);
                putHero(hero);
            } else if (what == "a rock is moved") {
                rock->modelMatrix = glm::translate(rockStart, vec3(1.0f, 0.0f, 0.5f));
                level->snapshotPoses();
            } else if (what == "the crate wakes up") {
                crateBody->wakeUp();
            } else if (what == "the crate is pushed") {
                crate->modelMatrix = glm::translate(crate->modelMatrix, vec3(0.7f, 0.0f, 0.0f));
                level->snapshotPoses();
            } else if (what == "the crate falls asleep where it is") {
                crateBody->putToSleep();
            }
            const uint64_t before = level->shadowCache.stillDraws;
            shadowPass();
            EXPECT_EQ(level->shadowCache.stillDraws - before, change.stillMapDrawn ? 1u : 0u);
            const std::vector<float> cached = depths(renderTargets.shadowFramebuffer);
            const std::vector<float> reference = everyCasterAtOnce();
            EXPECT_EQ(differingValues(cached, reference, 0.0f), 0u);
        }
        EXPECT_GT(level->shadowCache.stillDraws, first);
        rock->modelMatrix = rockStart;
        putHero(start);
    }
}

// The shadows of still things stay where they are on the ground while the hero walks: the
// sun's box stands on whole texels, so a rock's shadow looks the same from a camera held
// still, whether the box stayed, moved a little with the hero or jumped to follow him.
TEST_F(ShadowCacheTest, ShadowsOfStillThingsDoNotCrawlAsTheHeroWalks) {
    const vec3 start = level->player->getPosition();
    // A rock 25 to 80 m from the hero, seen from above: the hero stays out of view.
    const scene::SceneObject* rock = nullptr;
    for (size_t i = 3; i <= 14; ++i) {
        const float distance = glm::length(level->objects[i]->getPosition() - start);
        if (distance > 25.0f && distance < 80.0f) {
            rock = level->objects[i].get();
            break;
        }
    }
    ASSERT_NE(rock, nullptr);
    const vec3 target = rock->getPosition() + vec3(0.0f, 0.0f, 1.5f);
    const vec3 eye = target + vec3(2.0f, 9.0f, -4.0f);

    putHero(start);
    shadowPass();
    const std::vector<float> standing = picture(eye, target);
    level->shadowMapping = false;
    const std::vector<float> unshadowed = picture(eye, target);
    level->shadowMapping = true;
    // The view shows a shadow to watch.
    ASSERT_GT(differingValues(standing, unshadowed, 0.05f), 3000u);

    // Fractions of a texel (5 cm), a few texels, and past the box's slack both ways.
    const vec3 walks[] = {{0.013f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.37f}, {0.21f, 0.05f, -1.1f},
                          {-3.3f, 0.0f, 2.6f},  {0.0f, 0.0f, -12.3f}, {11.7f, 0.0f, 9.1f}};
    for (const vec3& walk : walks) {
        SCOPED_TRACE(testing::Message() << "hero moved by (" << walk.x << ", " << walk.y << ", " << walk.z << ")");
        putHero(start + walk);
        shadowPass();
        const std::vector<float> walked = picture(eye, target);
        // The same picture; the depths of a moved box may round differently in a few pixels.
        EXPECT_LT(differingValues(walked, standing, 0.02f), 20u);
    }
    putHero(start);
}

}  // namespace
}  // namespace quarn
