/*
 * Builds the game's shell once per process and a fresh Scene for each test. The first SetUp builds
 * the shaders, render targets, text renderer and physics; every SetUp then makes the track's Scene
 * in app::scene and installs the scripted keys. TearDown undoes this before checking GL errors.
 */
#include "tests/support/scene_fixture.h"

#include <memory>
#include <string>

#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "app/startup.h"
#include "gfx/text_renderer.h"

namespace quarn::test {

physics::Engine SceneTest::engine;

namespace {

void buildShellOnce(GLFWwindow* testWindow) {
    static bool built = false;
    if (built) {
        return;
    }
    built = true;
    quarn::window = testWindow;
    buildShaders();
    glEnable(GL_DEPTH_TEST);
    renderTargets.create();
    initTextRenderer(*textShader, static_cast<GLsizei>(renderSettings.windowWidth),
                     static_cast<GLsizei>(renderSettings.windowHeight));
    SceneTest::engine = physics::initPhysics();
}

}  // namespace

void SceneTest::SetUp() {
    GlTest::SetUp();
    ASSERT_NE(window, nullptr);
    buildShellOnce(window);
    glUseProgram(mainShader->program);
    const trial::Track* track = trial::findTrack(trackNumber);
    ASSERT_NE(track, nullptr) << "no track " << trackNumber;
    app::scene = std::make_unique<scene::Scene>(window, mainShader.get(), engine.physics, engine.foundation,
                                                engine.cooking, *track);
    level = app::scene.get();
    ASSERT_NE(level->pxScene, nullptr);
    ASSERT_EQ(level->objects.size(), 20u) << "is QUARN_ASSET_DIR the generated asset folder?";
    setInputSource(&keys);
}

void SceneTest::TearDown() {
    // The input source is cleared before the Scene is destroyed, and both happen before GlTest
    // collects any errors the teardown raised.
    setInputSource(nullptr);
    app::scene.reset();
    level = nullptr;
    GlTest::TearDown();
}

void SceneTest::step(float deltaTime) {
    glUseProgram(mainShader->program);
    level->advance(deltaTime);
}

void SceneTest::stepFor(float seconds, float deltaTime) {
    // Rounds to the nearest whole frame. 1 s at 1/60 gives 60 + 0.5, so 60 steps. 0.01 s at 1/60
    // gives 0.6 + 0.5 = 1.1, so one step.
    const int steps = static_cast<int>(seconds / deltaTime + 0.5f);
    for (int i = 0; i < steps; ++i) {
        step(deltaTime);
    }
}

}  // namespace quarn::test
