// Model import on small COLLADA fixtures: which node and meshes are taken, the accumulated
// transform, materials and their uniforms, attribute wiring, and the failure messages.
#include "gfx/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "tests/gfx/test_shader.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

const std::string kHierarchy = std::string(QUARN_GFX_TEST_DATA) + "/hierarchy.dae";

// Every attribute takes part in the output, so the linker keeps all five active.
const char* const kFullVertex = R"(#version 430 core
in vec3 position;
in vec3 normal;
in vec2 uv;
in vec3 tangentIN;
in vec3 bitangentIN;
uniform mat4 model;
out vec3 shade;
void main() {
    shade = normal + tangentIN + bitangentIN + vec3(uv, 0.0);
    gl_Position = model * vec4(position, 1.0);
}
)";

const char* const kMaterialFragment = R"(#version 430 core
struct Material { vec3 ambient; vec3 diffuse; vec3 specular; float shininess; };
uniform Material material;
uniform sampler2D colorTextureSampler;
in vec3 shade;
out vec4 colour;
void main() {
    vec3 lit = material.ambient + material.diffuse + material.specular * material.shininess;
    colour = vec4(lit + 0.001 * shade + texture(colorTextureSampler, vec2(0.5)).rgb, 1.0);
}
)";

// The same material without shininess.
const char* const kNoShininessFragment = R"(#version 430 core
struct Material { vec3 ambient; vec3 diffuse; vec3 specular; };
uniform Material material;
in vec3 shade;
out vec4 colour;
void main() { colour = vec4(material.ambient + material.diffuse + material.specular + 0.001 * shade, 1.0); }
)";

const char* const kPositionOnlyVertex = R"(#version 430 core
in vec3 position;
uniform mat4 model;
void main() { gl_Position = model * vec4(position, 1.0); }
)";

const char* const kPlainFragment = R"(#version 430 core
out vec4 colour;
void main() { colour = vec4(1.0); }
)";

vec3 uniform3(GLuint program, const char* name) {
    float v[3] = {-1.0f, -1.0f, -1.0f};
    glGetUniformfv(program, glGetUniformLocation(program, name), v);
    return vec3(v[0], v[1], v[2]);
}

void expectNear(const vec3& actual, const vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ModelTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        shader = test::makeShader(kFullVertex, kMaterialFragment);
    }
    std::unique_ptr<Shader> shader;
};

std::vector<uint32_t> vertexCounts(const Model& model) {
    std::vector<uint32_t> counts;
    for (const auto& mesh : model.meshes) {
        counts.push_back(mesh->vertexCount);
    }
    return counts;
}

// The fixture's meshes differ in size (each triangle its own three vertices), so the list
// of vertex counts tells which meshes a node gave.
TEST_F(ModelTest, SelectsTheNodeAndItsMeshes) {
    struct NodeCase {
        const char* node;
        std::vector<uint32_t> meshes;
        vec3 translation;
        const char* message;
    };
    const NodeCase cases[] = {
        {"ChildA", {3}, {1.0f, 2.0f, 4.0f}, ""},
        // A node with children gives its direct children's meshes: not its own 12 vertices,
        // not its grandchild's 9.
        {"Group", {3, 6}, {1.0f, 2.0f, 3.0f}, ""},
        // Depth-first pre-order: the Twin inside Dup comes before the top-level Twin.
        {"Twin", {3}, {5.0f, 1.0f, 0.0f}, ""},
        {"Empty", {}, {2.0f, 0.0f, -3.0f}, ""},
        {"Boden", {3}, {0.0f, 0.0f, 0.0f}, ""},
        {"boden", {}, {0.0f, 0.0f, 0.0f}, "Could not find/load node: boden\n"},
        {"Bode", {}, {0.0f, 0.0f, 0.0f}, "Could not find/load node: Bode\n"},
        // No name: the root node, which has children, so the top-level nodes' meshes.
        {nullptr, {12, 6, 3, 6, 3, 4, 6}, {0.0f, 0.0f, 0.0f}, ""},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.node == nullptr ? "(root)" : c.node);
        testing::internal::CaptureStdout();
        const Model model(shader.get(), kHierarchy, c.node, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(vertexCounts(model), c.meshes);
        expectNear(vec3(model.transform[3]), c.translation);
    }
}

TEST_F(ModelTest, AccumulatesTheTransformFromTheRoot) {
    const Model model(shader.get(), kHierarchy, "Deep3", nullptr);
    // Deep1 translates (1, 0, 0), Deep2 turns 90 degrees about y, Deep3 translates (0, 0, 2).
    mat4 expected(1.0f);
    expected[3] = vec4(1.0f, 0.0f, 0.0f, 1.0f);
    expected = rotate(expected, 90.0f * kDegToRad, vec3(0.0f, 1.0f, 0.0f));
    mat4 own(1.0f);
    own[3] = vec4(0.0f, 0.0f, 2.0f, 1.0f);
    expected = expected * own;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(model.transform[c][r], expected[c][r], 1e-5f) << "column " << c << " row " << r;
        }
    }
    expectNear(vec3(model.transform[3]), vec3(3.0f, 0.0f, 0.0f));
}

TEST_F(ModelTest, TakesFileColoursOverDefaults) {
    const Model fromFile(shader.get(), kHierarchy, "ChildA", nullptr);
    ASSERT_EQ(fromFile.meshes.size(), 1u);
    const Material& red = fromFile.meshes[0]->material;
    expectNear(red.ambient, vec3(0.1f, 0.2f, 0.3f));
    expectNear(red.diffuse, vec3(1.0f, 0.0f, 0.0f));
    expectNear(red.specular, vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(red.shininess, 32.0f);  // the file says 5; it is never read

    // An OFF file's material carries only a diffuse colour: the rest stay at the defaults.
    const Model diffuseOnly(shader.get(), std::string(QUARN_GFX_TEST_DATA) + "/diffuse_only.off", nullptr, nullptr);
    ASSERT_EQ(diffuseOnly.meshes.size(), 1u);
    const Material& partial = diffuseOnly.meshes[0]->material;
    expectNear(partial.ambient, vec3(0.6f, 0.6f, 0.6f));
    expectNear(partial.diffuse, vec3(0.6f, 0.6f, 0.6f));
    expectNear(partial.specular, vec3(0.8f, 0.75f, 0.8f));
}

TEST_F(ModelTest, DrawSetsMaterialUniformsAndDrawsEveryTriangle) {
    // The placeholder texture is enough to see the sampler set and the unit cleared.
    testing::internal::CaptureStderr();
    Texture texture(L"no/such/texture.png", 0);
    testing::internal::GetCapturedStderr();
    Model model(shader.get(), kHierarchy, "Group", &texture);
    ASSERT_EQ(model.meshes.size(), 2u);

    glUseProgram(shader->program);
    const GLuint triangles = test::countTriangles([&] { model.draw(shader.get()); });
    EXPECT_EQ(triangles, model.meshes[0]->faceCount + model.meshes[1]->faceCount);
    EXPECT_EQ(triangles, 3u);

    // The last mesh drawn is ChildB's green one; the ambient sent is always the fixed one.
    expectNear(uniform3(shader->program, "material.ambient"), vec3(0.01f, 0.01f, 0.01f));
    expectNear(uniform3(shader->program, "material.diffuse"), vec3(0.0f, 1.0f, 0.0f));
    float shininess = 0.0f;
    glGetUniformfv(shader->program, glGetUniformLocation(shader->program, "material.shininess"), &shininess);
    EXPECT_EQ(shininess, 32.0f);
    GLint sampler = -1;
    glGetUniformiv(shader->program, glGetUniformLocation(shader->program, "colorTextureSampler"), &sampler);
    EXPECT_EQ(sampler, 0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    for (const auto& mesh : model.meshes) {
        EXPECT_EQ(mesh->indices.size(), 3u * mesh->faceCount);
        glBindVertexArray(mesh->vao);
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        EXPECT_EQ(bytes, static_cast<GLint>(12 * mesh->faceCount));
        glBindVertexArray(0);
    }

    // Without "material.shininess" none of the four is set.
    const auto partial = test::makeShader(kFullVertex, kNoShininessFragment);
    glUseProgram(partial->program);
    Model(partial.get(), kHierarchy, "ChildA", nullptr).draw(partial.get());
    expectNear(uniform3(partial->program, "material.diffuse"), vec3(0.0f, 0.0f, 0.0f));
    glUseProgram(0);
}

TEST_F(ModelTest, OptionalAttributesFollowTheSource) {
    const Model noUv(shader.get(), kHierarchy, "NoUv", nullptr);
    ASSERT_EQ(noUv.meshes.size(), 1u);
    const Mesh& plain = *noUv.meshes[0];
    EXPECT_EQ(plain.positions.size(), 3u * plain.vertexCount);
    EXPECT_EQ(plain.normals.size(), 3u * plain.vertexCount);
    EXPECT_NE(plain.normalBuffer, 0u);
    EXPECT_TRUE(plain.uvs.empty());
    EXPECT_TRUE(plain.tangents.empty());
    EXPECT_TRUE(plain.bitangents.empty());
    EXPECT_EQ(plain.uvBuffer, 0u);
    EXPECT_EQ(plain.tangentBuffer, 0u);
    EXPECT_EQ(plain.bitangentBuffer, 0u);

    const Model full(shader.get(), kHierarchy, "Boden", nullptr);
    const Mesh& textured = *full.meshes[0];
    EXPECT_EQ(textured.uvs.size(), 2u * textured.vertexCount);
    EXPECT_EQ(textured.tangents.size(), 3u * textured.vertexCount);
    EXPECT_NE(textured.uvBuffer, 0u);
    EXPECT_NE(textured.tangentBuffer, 0u);
    EXPECT_NE(textured.bitangentBuffer, 0u);
}

// Without normals the importer computes no tangents. The array's own triangles give the
// frame where they can; the last two vertices and the second triangle (all its UVs equal)
// fall back to a unit frame instead of dividing by zero.
TEST_F(ModelTest, FallbackTangentsStayFinite) {
    const Model model(shader.get(), kHierarchy, "NoNormals", nullptr);
    ASSERT_EQ(model.meshes.size(), 1u);
    const Mesh& mesh = *model.meshes[0];
    ASSERT_EQ(mesh.vertexCount, 6u);
    ASSERT_EQ(mesh.tangents.size(), 18u);
    for (const float value : mesh.tangents) {
        EXPECT_TRUE(std::isfinite(value));
    }
    for (const float value : mesh.bitangents) {
        EXPECT_TRUE(std::isfinite(value));
    }
    expectNear(vec3(mesh.tangents[0], mesh.tangents[1], mesh.tangents[2]), vec3(1.0f, 0.0f, 0.0f));
    // V is flipped by the import, so the bitangent of the first triangle points down.
    expectNear(vec3(mesh.bitangents[0], mesh.bitangents[1], mesh.bitangents[2]), vec3(0.0f, -1.0f, 0.0f));
    for (uint32_t i = 3; i < 6; ++i) {
        const vec3 t(mesh.tangents[3 * i], mesh.tangents[3 * i + 1], mesh.tangents[3 * i + 2]);
        const vec3 b(mesh.bitangents[3 * i], mesh.bitangents[3 * i + 1], mesh.bitangents[3 * i + 2]);
        EXPECT_NEAR(glm::length(t), 1.0f, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(glm::length(b), 1.0f, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(glm::dot(t, b), 0.0f, 1e-5f) << "vertex " << i;
    }
}

// Lines survive triangulation as a mesh of their own; their faces are left out, so the
// draw and the collision cooking see the same (here: no) triangles.
TEST_F(ModelTest, SkipsFacesThatAreNotTriangles) {
    Model model(shader.get(), kHierarchy, "WithLines", nullptr);
    ASSERT_EQ(model.meshes.size(), 2u);
    EXPECT_EQ(model.meshes[0]->faceCount, 1u);
    EXPECT_EQ(model.meshes[1]->faceCount, 0u);
    EXPECT_TRUE(model.meshes[1]->indices.empty());
    EXPECT_EQ(model.meshes[1]->indexBuffer, 0u);
    glUseProgram(shader->program);
    EXPECT_EQ(test::countTriangles([&] { model.draw(shader.get()); }), 1u);
    glUseProgram(0);
}

TEST_F(ModelTest, MissingFilePrintsThreeLinesAndGivesAnEmptyModel) {
    testing::internal::CaptureStdout();
    const Model model(shader.get(), "no/such/model.dae", "Boden", nullptr);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string expectedStart = "Couldn't open file: no/such/model.dae\n\nUnable to load model: ";
    EXPECT_EQ(output.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(output.back(), '\n');
    EXPECT_GT(output.size(), expectedStart.size() + 1);  // the importer says why
    EXPECT_TRUE(model.meshes.empty());
    EXPECT_EQ(model.transform, mat4(1.0f));
}

// Sharing one parse of the file changes nothing a model holds or prints.
TEST_F(ModelTest, ImportSessionGivesTheSameModels) {
    const char* const nodes[] = {"Deep3", "Group", "Deep3", "Empty"};
    std::vector<std::unique_ptr<Model>> separate;
    for (const char* node : nodes) {
        separate.push_back(std::make_unique<Model>(shader.get(), kHierarchy, node, nullptr));
    }
    ImportSession session;
    for (size_t i = 0; i < separate.size(); ++i) {
        SCOPED_TRACE(nodes[i]);
        const Model shared(shader.get(), kHierarchy, nodes[i], nullptr);
        EXPECT_EQ(shared.transform, separate[i]->transform);
        EXPECT_EQ(vertexCounts(shared), vertexCounts(*separate[i]));
    }
    // A failed import is not kept: it fails, with its message, every time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        testing::internal::CaptureStdout();
        const Model missing(shader.get(), "no/such/model.dae", "Boden", nullptr);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to load model: "), std::string::npos);
        EXPECT_TRUE(missing.meshes.empty());
    }
}

TEST_F(ModelTest, MissingAttributeIsReportedAndSkipped) {
    const auto positionOnly = test::makeShader(kPositionOnlyVertex, kPlainFragment);
    testing::internal::CaptureStderr();
    Model model(positionOnly.get(), kHierarchy, "Boden", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to get attribute location for normal\n"
              "Unable to get attribute location for uv\n"
              "Unable to get attribute location for tangentIN\n"
              "Unable to get attribute location for bitangentIN\n");
    const Mesh& mesh = *model.meshes[0];
    EXPECT_NE(mesh.positionBuffer, 0u);
    EXPECT_EQ(mesh.normalBuffer, 0u);
    EXPECT_EQ(mesh.normals.size(), 3u * mesh.vertexCount);  // the CPU copy stays
    glUseProgram(positionOnly->program);
    EXPECT_EQ(test::countTriangles([&] { model.draw(positionOnly.get()); }), 1u);
    glUseProgram(0);
}

}  // namespace
}  // namespace quarn
