// Geometry and Cube: placement from the node and the given matrix, following an actor,
// and drawing.
#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "physics/engine.h"
#include "scene/cube.h"
#include "tests/gfx/test_shader.h"
#include "tests/support/gl_context.h"

namespace quarn::scene {
namespace {

// The scene file path is built from the QUARN_GFX_TEST_DATA macro, which the build defines, so the
// test finds its data wherever it runs.
const std::string kHierarchy = std::string(QUARN_GFX_TEST_DATA) + "/hierarchy.dae";

// The vertex shader uses every input (position, normal, uv, tangentIN, bitangentIN) in its output,
// so the GLSL compiler keeps each one active and the geometry's attribute setup has a location to
// bind.
const char* const kVertex = R"(#version 430 core
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 tangentIN;
in vec3 bitangentIN;
uniform mat4 model;
out vec3 shade;
void main() {
    shade = normal + vec3(uv, 0.0) + tangentIN + bitangentIN;
    gl_Position = model * vec4(position, 1.0);
}
)";

// Scaling shade by 0.001 keeps the varying in use while barely changing the colour; both samplers
// are read at texel (0.5, 0.5).
const char* const kFragment = R"(#version 430 core
uniform sampler2D colorTextureSampler;
uniform sampler2D normalMap;
in vec3 shade;
out vec4 colour;
void main() {
    colour = vec4(0.001 * shade + texture(colorTextureSampler, vec2(0.5)).rgb + texture(normalMap, vec2(0.5)).rgb, 1.0);
}
)";

// glm matrices are column-major, so m[3] is the fourth column, which holds the translation;
// translation(10, 25, 1) puts (10, 25, 1, 1) there.
mat4 translation(float x, float y, float z) {
    mat4 m(1.0f);
    m[3] = vec4(x, y, z, 1.0f);
    return m;
}

// Positions come out of matrix products, so each component is compared with a 1e-5 tolerance to
// allow for float rounding.
void expectNear(const vec3& actual, const vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class GeometryTest : public test::GlTest {
protected:
    // The base SetUp runs first, so the GL context exists before the shader is compiled.
    void SetUp() override {
        GlTest::SetUp();
        shader = test::makeShader(kVertex, kFragment);
    }
    // The draw test leaves unit 2 active and the program bound; resetting both here means the next
    // test starts from unit 0 with no program.
    void TearDown() override {
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        GlTest::TearDown();
    }
    std::unique_ptr<Shader> shader;
};

// The given matrix acts first, in the node's own frame.
TEST_F(GeometryTest, PlacesTheNodeThenTheGivenMatrix) {
    struct PlacementCase {
        const char* node;
        mat4 matrix;
        vec3 position;
    };
    // "Empty" sits at (2, 0, -3); "Deep3" is turned 90 degrees about y, at (3, 0, 0).
    const PlacementCase cases[] = {
        {"Empty", mat4(1.0f), {2.0f, 0.0f, -3.0f}},
        {"Empty", translation(10.0f, 25.0f, 1.0f), {12.0f, 25.0f, -2.0f}},
        {"Deep3", translation(10.0f, 25.0f, 1.0f), {4.0f, 25.0f, -10.0f}},
        // A missing node leaves the given matrix.
        {"Missing", translation(1.0f, 2.0f, 3.0f), {1.0f, 2.0f, 3.0f}},
    };
    // For "Deep3", the 90-degree turn about y maps the given (10, 25, 1) to (1, 25, -10), and
    // adding (3, 0, 0) gives (4, 25, -10). For "Empty" the offset is simply added: (12, 25, -2).
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.node);
        // The loader's stdout is captured and then thrown away, only to keep the test output
        // quiet.
        testing::internal::CaptureStdout();
        const Geometry geometry(shader.get(), window, kHierarchy, c.node, nullptr, c.matrix);
        testing::internal::GetCapturedStdout();
        expectNear(geometry.getPosition(), c.position);
        EXPECT_FALSE(geometry.hasActor);
        EXPECT_TRUE(geometry.useStaticActor);
        EXPECT_FALSE(geometry.hasNormalMap);
    }
}

TEST_F(GeometryTest, FollowsItsActorOnlyWhenThereIsOne) {
    // Both objects are released at the end, physics before foundation, in the reverse order of
    // their creation.
    physics::Foundation* foundation = physics::createFoundation();
    physics::Physics* physics = physics::createPhysics(*foundation);
    // A rotation of 90 degrees about z at (1, 2, 3).
    const physics::Transform pose(physics::Vec3(1.0f, 2.0f, 3.0f), physics::Quat(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    physics::RigidDynamic* dynamicActor = physics->createRigidDynamic(pose);
    ASSERT_NE(dynamicActor, nullptr);

    // The node is scaled nowhere here, but the matrix given is: the actor's pose replaces it.
    mat4 scaled(2.0f);
    // mat4(2.0f) puts 2 on the whole diagonal, including w; setting [3][3] back to 1 leaves a
    // uniform scale of 2.
    scaled[3][3] = 1.0f;
    Geometry geometry(shader.get(), window, kHierarchy, "Boden", nullptr, scaled);
    // This placement is kept so the first two updates can be shown to leave the matrix untouched.
    const mat4 placed = geometry.modelMatrix;

    geometry.update(0.016f);  // no actor yet
    EXPECT_EQ(geometry.modelMatrix, placed);

    // The static actor is the one read, and it is missing: the dynamic one is ignored.
    geometry.hasActor = true;
    geometry.dynamicActor = dynamicActor;
    geometry.update(0.016f);
    EXPECT_EQ(geometry.modelMatrix, placed);

    // With the static flag off, update reads dynamicActor's pose instead.
    geometry.useStaticActor = false;
    geometry.update(0.016f);
    const mat4 expected = poseToMatrix(pose.q.x, pose.q.y, pose.q.z, pose.q.w, pose.p);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(geometry.modelMatrix[c][r], expected[c][r], 1e-6f);
        }
    }
    // A first column of unit length shows the scale of 2 was dropped, not combined with the pose.
    EXPECT_NEAR(glm::length(vec3(geometry.modelMatrix[0])), 1.0f, 1e-6f);
    physics->release();
    foundation->release();
}

TEST_F(GeometryTest, DrawSetsModelAndBindsTheNormalMapOnItsUnit) {
    testing::internal::CaptureStderr();  // both images are placeholders
    Texture colour(L"no/colour.png", 0);
    Texture normalMap(L"no/normal.png", 2);
    testing::internal::GetCapturedStderr();
    // The y = 1 offset lands in the flattened column-major uniform at index 3*4+1 = 13.
    Geometry geometry(shader.get(), window, kHierarchy, "Boden", &colour, &normalMap, translation(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(geometry.hasNormalMap);

    glUseProgram(shader->program);
    EXPECT_EQ(test::countTriangles([&] { geometry.draw(shader.get()); }), 1u);
    float model[16] = {};
    glGetUniformfv(shader->program, glGetUniformLocation(shader->program, "model"), model);
    EXPECT_EQ(model[13], 1.0f);

    // Left bound for the main pass to clear.
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), normalMap.handle);
    glBindTexture(GL_TEXTURE_2D, 0);
}

TEST_F(GeometryTest, CubeDrawsItsTwelveTriangles) {
    Cube cube(translation(0.0f, 3.0f, 0.0f), shader.get(), window, nullptr);
    EXPECT_NE(cube.vao, 0u);
    glUseProgram(shader->program);
    EXPECT_EQ(test::countTriangles([&] { cube.draw(shader.get()); }), 12u);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    testing::internal::CaptureStderr();
    Texture texture(L"no/crate.png", 0);
    testing::internal::GetCapturedStderr();
    cube.texture = &texture;
    EXPECT_EQ(test::countTriangles([&] { cube.draw(shader.get()); }), 12u);

    // The element buffer binding is part of the VAO's state. Its 144 bytes are 36 four-byte
    // indices, three for each of the 12 triangles.
    GLint bytes = 0;
    glBindVertexArray(cube.vao);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindVertexArray(0);
    EXPECT_EQ(bytes, 144);
}

TEST_F(GeometryTest, CubeReleasesItsBuffers) {
    // The names are saved before the cube goes out of scope, so they can be checked after its
    // destructor has run.
    GLuint vao = 0;
    GLuint positions = 0;
    {
        Cube cube(mat4(1.0f), shader.get(), window, nullptr);
        vao = cube.vao;
        positions = cube.positionBuffer;
    }
    EXPECT_EQ(glIsVertexArray(vao), GL_FALSE);
    EXPECT_EQ(glIsBuffer(positions), GL_FALSE);
}

}  // namespace
}  // namespace quarn::scene
