// The game's own GLSL programs compile and link on a real core context and offer what
// the rest of the game looks up by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/shader.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

class ShaderProgramsTest : public test::GlTest {};

std::unique_ptr<Shader> build(const std::string& name) {
    return std::make_unique<Shader>("Shader/" + name + ".vert", "Shader/" + name + ".frag");
}

TEST_F(ShaderProgramsTest, AllEightProgramsLink) {
    for (const char* name : {"depth_shader", "main_shader", "debug_depth_shader", "text_shader",
                             "light_source_shader", "gaussian_blur_shader", "alternative_blur_shader",
                             "post_processing_shader"}) {
        const std::unique_ptr<Shader> shader = build(name);
        EXPECT_NE(shader->program, 0u) << name;
        GLint status = GL_FALSE;
        glGetProgramiv(shader->program, GL_LINK_STATUS, &status);
        EXPECT_EQ(status, GL_TRUE) << name;
    }
}

// The mesh arrays are wired once against the main program's "position" and then drawn
// by the depth and light-source programs too, so all three read it at location 0.
TEST_F(ShaderProgramsTest, PositionSitsAtLocationZeroWhereverMeshesAreDrawn) {
    for (const char* name : {"main_shader", "depth_shader", "light_source_shader"}) {
        const std::unique_ptr<Shader> shader = build(name);
        EXPECT_EQ(glGetAttribLocation(shader->program, "position"), 0) << name;
    }
}

// Both builds of the main program: the whole one and the one for opaque surfaces, which
// the main pass sets up exactly as it sets up the whole one.
TEST_F(ShaderProgramsTest, MainProgramOffersItsInputsAndUniforms) {
    for (const char* defines : {"", "#define OPAQUE_SURFACES\n"}) {
        SCOPED_TRACE(defines);
        const auto shader = std::make_unique<Shader>("Shader/main_shader.vert", "Shader/main_shader.frag", defines);
        for (const char* attribute : {"position", "normal", "uv", "tangentIN", "bitangentIN"}) {
            EXPECT_GE(glGetAttribLocation(shader->program, attribute), 0) << attribute;
        }
        for (const char* uniform :
             {"model", "view", "projection", "lightSpaceMatrix", "worldEye", "shadowMappingEnabled",
              "normalMappingEnabled", "textureTransparent", "material.ambient", "material.diffuse",
              "material.specular", "material.shininess", "light.direction", "light.ambientColor",
              "light.diffuseColor", "light.specularColor", "light.type", "lightPosition", "colorTextureSampler",
              "shadowMap", "normalMap"}) {
            EXPECT_GE(glGetUniformLocation(shader->program, uniform), 0) << uniform;
        }
    }
}

TEST_F(ShaderProgramsTest, ChainProgramsOfferTheirUniforms) {
    struct Expected {
        const char* program;
        const char* uniform;
    };
    const Expected expected[] = {
        {"depth_shader", "model"},          {"depth_shader", "lightSpaceMatrix"},
        {"text_shader", "projection"},      {"text_shader", "textColor"},
        {"light_source_shader", "model"},   {"light_source_shader", "view"},
        {"light_source_shader", "projection"}, {"gaussian_blur_shader", "horizontal"},
        {"post_processing_shader", "sceneTex"}, {"post_processing_shader", "bloomTex"},
        {"post_processing_shader", "hdrEnabled"}, {"post_processing_shader", "bloomEnabled"},
    };
    for (const Expected& e : expected) {
        const std::unique_ptr<Shader> shader = build(e.program);
        EXPECT_GE(glGetUniformLocation(shader->program, e.uniform), 0) << e.program << ": " << e.uniform;
    }
}

}  // namespace
}  // namespace quarn
