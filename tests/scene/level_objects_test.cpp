// The scene objects on the generated level: real nodes, textures, lights and the game's
// main program. Runs in the generated asset folder (QUARN_ASSET_DIR).
#include <gtest/gtest.h>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "scene/geometry.h"
#include "scene/light.h"
#include "tests/gfx/test_shader.h"
#include "tests/support/gl_context.h"

namespace quarn::scene {
namespace {

using LevelObjectsTest = test::GlTest;

TEST_F(LevelObjectsTest, LevelNodesImportAndDrawCleanly) {
    Shader mainShader("Shader/main_shader.vert", "Shader/main_shader.frag");
    Texture snow(L"Texture/snow.jpg", 0);
    Texture snowNormal(L"Texture/snow-normal.jpg", 2);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Geometry ground(&mainShader, window, kLevelFile, "Boden", &snow, &snowNormal, mat4(1.0f));
    Geometry rock(&mainShader, window, kLevelFile, "Rock1", &snow, mat4(1.0f));
    Geometry crate(&mainShader, window, kLevelFile, "Cube", &snow, mat4(1.0f));
    const auto lights = loadLights(window);
    // No node is missing and the main program has every attribute.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_FALSE(lights.empty());
    glUseProgram(mainShader.program);
    lights[0]->setUniforms(&mainShader);
    for (Geometry* geometry : {&ground, &rock, &crate}) {
        ASSERT_FALSE(geometry->model->meshes.empty());
        uint32_t faces = 0;
        for (const auto& mesh : geometry->model->meshes) {
            EXPECT_EQ(mesh->indices.size(), 3u * mesh->faceCount);
            EXPECT_EQ(mesh->positions.size(), 3u * mesh->vertexCount);
            faces += mesh->faceCount;
        }
        EXPECT_GT(faces, 0u);
        EXPECT_EQ(test::countTriangles([&] { geometry->draw(&mainShader); }), faces);
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace
}  // namespace quarn::scene
