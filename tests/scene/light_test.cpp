// Light: what comes from the file and what is fixed, the uniform upload and the marker.
#include "scene/light.h"

#include <assimp/light.h>
#include <gtest/gtest.h>

#include "gfx/shader.h"
#include "tests/gfx/test_shader.h"
#include "tests/support/gl_context.h"

namespace quarn::scene {
namespace {

// Folder holding the test scenes lights.dae and nolights.dae, fixed at build time.
const std::string kData = QUARN_GFX_TEST_DATA;

void expectNear(const vec3& actual, const vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Reads a vec3 uniform by name; the -1 starting values mean a read that writes nothing shows as
// (-1, -1, -1), not as a plausible colour.
vec3 uniform3(GLuint program, const char* name) {
    float v[3] = {-1.0f, -1.0f, -1.0f};
    glGetUniformfv(program, glGetUniformLocation(program, name), v);
    return vec3(v[0], v[1], v[2]);
}

using LightTest = test::GlTest;

// lights.dae holds one directional and one point light in this order, so expected[i] pairs with
// lights[i].
TEST_F(LightTest, KeepsTypeAndColoursFromTheFileAndFixesTheRest) {
    const auto lights = loadLights(window, kData + "/lights.dae");
    ASSERT_EQ(lights.size(), 2u);
    struct FileLight {
        uint32_t type;
        vec3 colour;
    };
    const FileLight expected[] = {{aiLightSource_DIRECTIONAL, {1.0f, 0.9f, 0.8f}},
                                  {aiLightSource_POINT, {0.2f, 0.4f, 0.6f}}};
    for (size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        Light& light = *lights[i];
        EXPECT_EQ(light.type, expected[i].type);
        expectNear(light.diffuseColor, expected[i].colour);
        // Specular is compared to the same file colour as diffuse: both are taken from the one
        // colour the file gives.
        expectNear(light.specularColor, expected[i].colour);
        // The file places the lights elsewhere; the game's placement wins.
        expectNear(light.getPosition(), vec3(80.0f, 100.0f, -75.0f));
        // The fixed direction is (0, -8, 3) normalised: sqrt(64 + 9) = 8.544, and 8 / 8.544 =
        // 0.936329, 3 / 8.544 = 0.351123.
        expectNear(light.getOrientation(), vec3(0.0f, -0.936329f, 0.351123f));
        expectNear(light.ambientColor, vec3(0.5f, 0.5f, 0.5f));
        // The marker's vertex array and buffer exist as soon as the light is loaded, before any
        // draw.
        EXPECT_NE(light.vao, 0u);
        EXPECT_NE(light.vbo, 0u);

        // setPosition leaves the fixed placement in place, so the position reads back unchanged.
        light.setPosition(1.0f, 2.0f, 3.0f);
        expectNear(light.getPosition(), vec3(80.0f, 100.0f, -75.0f));
    }
}

// A file without lights and a file that cannot be read both give an empty list and one line on
// stdout that starts with the given text.
TEST_F(LightTest, ReportsFilesWithoutLights) {
    struct MissingCase {
        std::string path;
        std::string messageStart;
    };
    const MissingCase cases[] = {
        {kData + "/nolights.dae", "Scene does not contain lights: "},
        {kData + "/no_such_file.dae", "Unable to laod mesh: "},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        const auto lights = loadLights(window, c.path);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(lights.empty());
        EXPECT_EQ(output.substr(0, c.messageStart.size()), c.messageStart);
        EXPECT_EQ(output.back(), '\n');
    }
}

// Smallest vertex stage that uses only model; every test program below shares it, so only the
// fragment stage varies.
const char* const kVertex = R"(#version 430 core
layout(location = 0) in vec3 position;
uniform mat4 model;
void main() { gl_Position = model * vec4(position, 1.0); }
)";

// setUniforms sets exactly the light members a program declares.
TEST_F(LightTest, UploadsOnlyToProgramsWithLightUniforms) {
    const auto lights = loadLights(window, kData + "/lights.dae");
    ASSERT_FALSE(lights.empty());
    Light& light = *lights[0];

    // With no program in use any glUniform call is a GL error, which fails the test: a
    // program without light uniforms must receive no call at all.
    const auto unlit = test::makeShader(kVertex, "#version 430 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    glUseProgram(0);
    light.setUniforms(unlit.get());

    // Some members declared: those are set, the missing ones skipped.
    const auto partial = test::makeShader(kVertex, R"(#version 430 core
struct Light { uint type; vec3 position; vec3 diffuseColor; };
uniform Light light;
out vec4 c;
void main() { c = vec4(light.position + light.diffuseColor, float(light.type)); }
)");
    // glUniform writes to the program in use, so partial must be bound before the upload and the
    // read-back.
    glUseProgram(partial->program);
    light.setUniforms(partial.get());
    // The first light's values: its position is fixed and its diffuse colour comes from the file.
    expectNear(uniform3(partial->program, "light.position"), vec3(80.0f, 100.0f, -75.0f));
    expectNear(uniform3(partial->program, "light.diffuseColor"), vec3(1.0f, 0.9f, 0.8f));
    // 99 is no light type, so a read that writes nothing cannot pass as directional.
    GLuint type = 99;
    glGetUniformuiv(partial->program, glGetUniformLocation(partial->program, "light.type"), &type);
    EXPECT_EQ(type, static_cast<GLuint>(aiLightSource_DIRECTIONAL));
    glUseProgram(0);
}

// A cube marker is 6 faces of 2 triangles each, which gives 12 triangles from 36 vertices.
TEST_F(LightTest, DrawsAFourUnitMarkerAtItsPosition) {
    const auto lights = loadLights(window, kData + "/lights.dae");
    ASSERT_FALSE(lights.empty());
    const auto marker = test::makeShader(kVertex, "#version 430 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    glUseProgram(marker->program);
    const GLuint triangles = test::countTriangles([&] { lights[0]->draw(marker.get()); });
    EXPECT_EQ(triangles, 12u);

    // Every corner of the unit cube lies on its face: position · normal = 0.5.
    float vertices[36 * 6] = {};
    glBindBuffer(GL_ARRAY_BUFFER, lights[0]->vbo);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int v = 0; v < 36; ++v) {
        const vec3 position(vertices[6 * v], vertices[6 * v + 1], vertices[6 * v + 2]);
        const vec3 normal(vertices[6 * v + 3], vertices[6 * v + 4], vertices[6 * v + 5]);
        // Exact equality holds because corners are at ±0.5 and normals are unit axes: for example,
        // (0.5, -0.5, 0.5) · (1, 0, 0) = 0.5.
        EXPECT_EQ(glm::dot(position, normal), 0.5f) << "vertex " << v;
        EXPECT_EQ(glm::length(normal), 1.0f) << "vertex " << v;
    }

    // The read-back is column-major: a scale of 4 on the diagonal and the light's position (80,
    // 100, -75) in elements 12 to 14.
    float model[16] = {};
    glGetUniformfv(marker->program, glGetUniformLocation(marker->program, "model"), model);
    const float expected[16] = {4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 4.0f, 0.0f, 80.0f, 100.0f, -75.0f, 1.0f};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(model[i], expected[i]) << "element " << i;
    }
    glUseProgram(0);
}

}  // namespace
}  // namespace quarn::scene
