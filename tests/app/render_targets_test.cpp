// The off-screen targets of a 1920 x 1080 start: every window-sized buffer follows the
// start-up size, the shadow map keeps its own, and every framebuffer is complete.
// Its own executable: the targets are made once per process, from the settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

// The start-up width the settings and the shared window are given, so every window-sized texture
// and renderbuffer below must report exactly this.
constexpr GLint kWidth = 1920;   // pixels
constexpr GLint kHeight = 1080;  // pixels

// Each test gets a fresh fixture object, but renderTargets, the shaders and the window stay for
// the whole process, so later tests read what the first SetUp made.
class RenderTargetsTest : public test::GlTest {
protected:
    // Runs once, before any SetUp: the size is written into renderSettings before the shared
    // window exists, so the single create() call reads 1920 x 1080 rather than the defaults.
    static void SetUpTestSuite() {
        renderSettings.windowWidth = kWidth;
        renderSettings.windowHeight = kHeight;
        test::sharedGlWindow(kWidth, kHeight);
    }

    void SetUp() override {
        GlTest::SetUp();
        ASSERT_NE(window, nullptr);
        // A nonzero HDR framebuffer means create() already ran in an earlier test; running it
        // again would make a second set of targets, so later tests only check the existing ones.
        if (renderTargets.hdrFramebuffer != 0) {
            return;
        }
        // RenderTargets::create fixes the samplers of these two programs.
        mainShader = std::make_unique<Shader>("Shader/main_shader.vert", "Shader/main_shader.frag");
        postProcessingShader =
            std::make_unique<Shader>("Shader/post_processing_shader.vert", "Shader/post_processing_shader.frag");
        // Whatever create() prints is kept, so EveryFramebufferIsComplete can require that the
        // start-up reported no incomplete framebuffer.
        testing::internal::CaptureStdout();
        renderTargets.create();
        startUpOutput = testing::internal::GetCapturedStdout();
        // Leaves the default framebuffer bound, so the helpers and tests start from a known
        // binding.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Static, so the text from the one create() call outlives the fixture object of the test that
    // happened to make it.
    static std::string startUpOutput;
};

std::string RenderTargetsTest::startUpOutput;

// Binds the texture, reads level 0 and unbinds; the -1 start stays if the query writes nothing,
// and it matches none of the sizes or enums expected.
GLint textureLevelParameter(GLuint texture, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads the texture object's own sampling state (filters, wrap), not that of a single level.
GLint textureParameter(GLuint texture, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Returns the object bound at that attachment of the framebuffer; the tests read 0 as nothing
// attached.
GLint attachedObject(GLuint framebuffer, GLenum attachment) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return name;
}

TEST_F(RenderTargetsTest, ColourTexturesAreWindowSizedHalfFloatRgb) {
    struct ColourTarget {
        const char* name;
        GLuint texture;
        GLuint framebuffer;
        GLenum attachment;
    };
    const ColourTarget targets[] = {
        {"scene colour 0", renderTargets.sceneColorTextures[0], renderTargets.hdrFramebuffer, GL_COLOR_ATTACHMENT0},
        {"scene colour 1", renderTargets.sceneColorTextures[1], renderTargets.hdrFramebuffer, GL_COLOR_ATTACHMENT1},
        {"ping-pong 0", renderTargets.pingpongTextures[0], renderTargets.pingpongFramebuffers[0], GL_COLOR_ATTACHMENT0},
        {"ping-pong 1", renderTargets.pingpongTextures[1], renderTargets.pingpongFramebuffers[1], GL_COLOR_ATTACHMENT0},
    };
    for (const ColourTarget& target : targets) {
        SCOPED_TRACE(target.name);
        ASSERT_NE(target.texture, 0u);
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_WIDTH), kWidth);
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_HEIGHT), kHeight);
        // GL_RGB16F: three 16-bit half-float channels, which is why red is 16 bits of float type
        // and alpha is 0 bits.
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB16F);
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_RED_TYPE), GL_FLOAT);
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_RED_SIZE), 16);
        EXPECT_EQ(textureLevelParameter(target.texture, GL_TEXTURE_ALPHA_SIZE), 0);
        EXPECT_EQ(textureParameter(target.texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(target.texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(target.texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(textureParameter(target.texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        // The texture must be the one attached at the listed slot, so each scene colour texture is
        // checked at its own HDR attachment.
        EXPECT_EQ(attachedObject(target.framebuffer, target.attachment), static_cast<GLint>(target.texture));
    }
    // The ping-pong targets draw colour only.
    for (const GLuint framebuffer : renderTargets.pingpongFramebuffers) {
        EXPECT_EQ(attachedObject(framebuffer, GL_DEPTH_ATTACHMENT), 0);
    }
}

TEST_F(RenderTargetsTest, HdrTargetDrawsBothOutputsWithAWindowSizedDepthBuffer) {
    // ASSERT, so the renderbuffer queries below run only on the renderbuffer that is really
    // attached.
    ASSERT_EQ(attachedObject(renderTargets.hdrFramebuffer, GL_DEPTH_ATTACHMENT),
              static_cast<GLint>(renderTargets.hdrDepthRenderbuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, renderTargets.hdrDepthRenderbuffer);
    GLint width = -1;
    GLint height = -1;
    GLint format = -1;
    GLint depthBits = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depthBits);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // The format is the unsized GL_DEPTH_COMPONENT, which lets the driver pick the depth
    // precision; hence only a lower bound of 16 bits.
    EXPECT_EQ(format, GL_DEPTH_COMPONENT);
    EXPECT_GE(depthBits, 16);

    glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
    GLint drawBuffers[3] = {-1, -1, -1};
    // GL_DRAW_BUFFER0 + i reads draw buffer i of the bound framebuffer: both colour attachments
    // are written, and the third slot is GL_NONE.
    for (GLint i = 0; i < 3; ++i) {
        glGetIntegerv(GL_DRAW_BUFFER0 + i, &drawBuffers[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(drawBuffers[0], GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(drawBuffers[1], GL_COLOR_ATTACHMENT1);
    EXPECT_EQ(drawBuffers[2], GL_NONE);
}

// Both shadow maps, the one the main pass reads and the still casters' beside it: 4096
// texels unless asked for fewer, whatever the window, depth only.
TEST_F(RenderTargetsTest, ShadowMapsKeepTheirOwnSizeAndWriteDepthOnly) {
    // Checked before any resize: the shadow maps start at 4096 texels.
    EXPECT_EQ(renderTargets.shadowMapSize, 4096);
    // The first pass checks the maps as made; the second resizes both to 1024 and checks that the
    // new size reaches both textures.
    for (const GLsizei size : {GLsizei{4096}, GLsizei{1024}}) {
        SCOPED_TRACE(testing::Message() << size << " texels");
        if (size != renderTargets.shadowMapSize) {
            renderTargets.resizeShadowMaps(size);
        }
        EXPECT_EQ(renderTargets.shadowMapSize, size);
        for (const auto& [framebuffer, texture] :
             {std::pair{renderTargets.shadowFramebuffer, renderTargets.shadowDepthTexture},
              std::pair{renderTargets.stillShadowFramebuffer, renderTargets.stillShadowDepthTexture}}) {
            ASSERT_NE(texture, 0u);
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_WIDTH), size);
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_HEIGHT), size);
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT16);
            EXPECT_EQ(textureLevelParameter(texture, GL_TEXTURE_DEPTH_SIZE), 16);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
            EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_BORDER);
            // Clamping to a border of 1.0 in every channel makes a lookup outside the map read the
            // farthest depth.
            GLfloat border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            glBindTexture(GL_TEXTURE_2D, texture);
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
            glBindTexture(GL_TEXTURE_2D, 0);
            for (const GLfloat channel : border) {
                EXPECT_EQ(channel, 1.0f);
            }

            EXPECT_EQ(attachedObject(framebuffer, GL_DEPTH_ATTACHMENT), static_cast<GLint>(texture));
            EXPECT_EQ(attachedObject(framebuffer, GL_COLOR_ATTACHMENT0), 0);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            GLint drawBuffer = -1;
            // The draw buffer and completeness are read while the shadow framebuffer is bound;
            // with no colour attachment the draw buffer must be GL_NONE.
            glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            EXPECT_EQ(drawBuffer, GL_NONE);
        }
    }
    // Puts the maps back to kShadowMapSize, so tests running later in this process see the
    // start-up size.
    renderTargets.resizeShadowMaps(kShadowMapSize);
}

TEST_F(RenderTargetsTest, EveryFramebufferIsComplete) {
    struct Target {
        const char* name;
        GLuint framebuffer;
    };
    const Target targets[] = {
        {"HDR", renderTargets.hdrFramebuffer},
        {"ping-pong 0", renderTargets.pingpongFramebuffers[0]},
        {"ping-pong 1", renderTargets.pingpongFramebuffers[1]},
        {"shadow", renderTargets.shadowFramebuffer},
        {"still shadow", renderTargets.stillShadowFramebuffer},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        // A zero name means create() never made that framebuffer; binding 0 would test the default
        // framebuffer instead.
        ASSERT_NE(target.framebuffer, 0u);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // startUpOutput is filled once, in whichever test ran create(), and stays for this test to
    // read.
    EXPECT_EQ(startUpOutput, "") << "complete targets print nothing";
}

// The units the samplers of both programs name must match the units the frame binds its textures
// to; for example, the main pass's shadowMap samples unit 1.
TEST_F(RenderTargetsTest, SamplersPointAtTheUnitsTheFrameBinds) {
    struct Sampler {
        GLuint program;
        const char* name;
        GLint unit;
    };
    const Sampler samplers[] = {
        {mainShader->program, "colorTextureSampler", 0},
        {mainShader->program, "shadowMap", 1},
        {mainShader->program, "normalMap", 2},
        {postProcessingShader->program, "sceneTex", 0},
        {postProcessingShader->program, "bloomTex", 1},
    };
    for (const Sampler& sampler : samplers) {
        SCOPED_TRACE(sampler.name);
        const GLint location = glGetUniformLocation(sampler.program, sampler.name);
        // -1 means the program has no active uniform of that name, so its unit cannot be read.
        ASSERT_NE(location, -1);
        GLint unit = -1;
        glGetUniformiv(sampler.program, location, &unit);
        EXPECT_EQ(unit, sampler.unit);
    }
}

}  // namespace
}  // namespace quarn
