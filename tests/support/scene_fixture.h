// A test fixture holding the game as start-up leaves it: the real context, the eight
// shader programs, the render targets, the text renderer, the physics engine and a
// Scene built from the generated level (needs QUARN_ASSET_DIR). Each test gets a
// fresh Scene in app::scene, of track 1 unless the test names another before SetUp; the
// rest is made once per process.
#pragma once

#include "physics/engine.h"
#include "scene/input.h"
#include "scene/scene.h"
#include "tests/support/gl_context.h"

namespace quarn::test {

class SceneTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of deltaTime seconds, as the frame loop runs it: the game's fixed steps that
    // the frame's time allows (Scene::advance), with the main program current.
    void step(float deltaTime);
    // Frames of deltaTime each, for about the given seconds.
    void stepFor(float seconds, float deltaTime);

    int trackNumber = 1;            // the track SetUp builds
    scene::Scene* level = nullptr;  // app::scene, for short
    ScriptedInput keys;             // installed as the input source for the test

public:
    // Made once per process, like the game's own engine objects.
    static physics::Engine engine;
};

}  // namespace quarn::test
