// The game's own GLSL programs compile and link on a real core context and offer what
// the rest of the game looks up by name.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "gfx/shader.h"
#include "tests/gfx/test_shader.h"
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

// Definitions go in after the "#version" line, also below a leading comment, and a variant
// keeps the definitions of the program it was made from.
TEST_F(ShaderProgramsTest, DefinitionsSpecialiseTheProgramAndItsVariants) {
    const std::string stem = (test::testTempDir() / "specialised").string();
    std::ofstream(stem + ".vert") << "#version 430 core\n"
                                     "layout(location = 0) in vec3 position;\n"
                                     "void main() { gl_Position = vec4(position, 1.0); }\n";
    std::ofstream(stem + ".frag") << "// A leading comment.\n#version 430 core\n"
                                     "#ifdef FIRST\nuniform float first;\n#else\nconst float first = 0.0;\n#endif\n"
                                     "#ifdef SECOND\nuniform float second;\n#else\nconst float second = 0.0;\n#endif\n"
                                     "out vec4 colour;\n"
                                     "void main() { colour = vec4(first, second, 0.0, 1.0); }\n";
    const Shader plain(stem + ".vert", stem + ".frag");
    const Shader first(stem + ".vert", stem + ".frag", "#define FIRST\n");
    const std::unique_ptr<Shader> both = first.variant("#define SECOND\n");
    const struct {
        const Shader* shader;
        bool hasFirst;
        bool hasSecond;
    } cases[] = {{&plain, false, false}, {&first, true, false}, {both.get(), true, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(glGetUniformLocation(c.shader->program, "first") != -1, c.hasFirst);
        EXPECT_EQ(glGetUniformLocation(c.shader->program, "second") != -1, c.hasSecond);
    }
}

TEST_F(ShaderProgramsTest, ChainProgramsOfferTheirUniforms) {
    struct Expected {
        const char* program;
        const char* uniform;
    };
    const Expected expected[] = {
        {"depth_shader", "model"},          {"depth_shader", "lightSpaceMatrix"},
        {"text_shader", "projection"},      {"text_shader", "layerStep"},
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
