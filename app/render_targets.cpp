#include "app/render_targets.h"

#include <cstdio>

#include "app/render_settings.h"
#include "app/shell.h"
#include "gfx/text_renderer.h"

namespace quarn {

RenderTargets renderTargets;

namespace {

void setSampler(const Shader& shader, const char* name, GLint unit) {
    glUniform1i(glGetUniformLocation(shader.program, name), unit);
}

// A window-sized float colour texture, linear filtered and clamped, on the bound unit.
void allocateColorTexture(GLuint texture, GLsizei width, GLsizei height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Depth only, linear filtered; lookups outside it read the border, the far plane, so
// nothing beyond the light's box is in shadow.
void allocateShadowTexture(GLuint texture, GLsizei size) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, kShadowMapFormat, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

void attachShadowTexture(GLuint framebuffer, GLuint texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("Framebuffer error, status: 0x%x\n", status);
        std::fflush(stdout);
    }
}

// The finished picture below high quality, as the screen would hold it; filtered when it is
// scaled up.
void allocateUpscaleTexture(GLuint texture, GLsizei width, GLsizei height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void reportIfIncomplete() {
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("Framebuffer not complete!\n");
        std::fflush(stdout);
    }
}

}  // namespace

void RenderTargets::resize(GLsizei newWidth, GLsizei newHeight) {
    // Same names, new storage: the framebuffers keep their attachments.
    width = newWidth;
    height = newHeight;
    for (GLuint i = 0; i < 2; ++i) {
        allocateColorTexture(sceneColorTextures[i], width, height);
        allocateColorTexture(pingpongTextures[i], width, height);
    }
    allocateUpscaleTexture(upscaleTexture, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, hdrDepthRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    brightTiles.resize(width, height);
    setTextDepthTarget({hdrDepthRenderbuffer, width, height});
}

void RenderTargets::resizeShadowMaps(GLsizei size) {
    shadowMapSize = size;
    allocateShadowTexture(stillShadowDepthTexture, size);
    allocateShadowTexture(shadowDepthTexture, size);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderTargets::create() {
    const QualityLevel level = drawnLevel(renderSettings.quality, renderSettings.autoScale);
    width = renderSizeFor(level.renderScale, static_cast<GLsizei>(renderSettings.windowWidth));
    height = renderSizeFor(level.renderScale, static_cast<GLsizei>(renderSettings.windowHeight));
    shadowMapSize = level.shadowMapSize;

    glUseProgram(postProcessingShader->program);
    setSampler(*postProcessingShader, "sceneTex", 0);
    setSampler(*postProcessingShader, "bloomTex", 1);

    // HDR scene target: output 0 the lit scene, output 1 its bright part for bloom.
    glGenFramebuffers(1, &hdrFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, hdrFramebuffer);
    glGenTextures(2, sceneColorTextures);
    for (GLuint i = 0; i < 2; ++i) {
        allocateColorTexture(sceneColorTextures[i], width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, sceneColorTextures[i], 0);
    }
    glGenRenderbuffers(1, &hdrDepthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, hdrDepthRenderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, hdrDepthRenderbuffer);
    const GLenum drawBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, drawBuffers);
    reportIfIncomplete();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Bloom ping-pong targets: colour only, alternating source and destination.
    glGenFramebuffers(2, pingpongFramebuffers);
    glGenTextures(2, pingpongTextures);
    for (GLuint i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, pingpongFramebuffers[i]);
        allocateColorTexture(pingpongTextures[i], width, height);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pingpongTextures[i], 0);
        reportIfIncomplete();
    }

    // The finished picture of a lower quality, before it is scaled up to the screen.
    glGenFramebuffers(1, &upscaleFramebuffer);
    glGenTextures(1, &upscaleTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, upscaleFramebuffer);
    allocateUpscaleTexture(upscaleTexture, width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, upscaleTexture, 0);
    reportIfIncomplete();
    glBindFramebuffer(GL_FRAMEBUFFER, pingpongFramebuffers[1]);

    glUseProgram(mainShader->program);
    setSampler(*mainShader, "colorTextureSampler", 0);
    setSampler(*mainShader, "shadowMap", 1);
    setSampler(*mainShader, "normalMap", 2);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    // Where the HDR target holds something bright: the bloom blur's work list.
    brightTiles.create(width, height);

    // Shadow maps: the still casters' cache, then the map the main pass reads, which stays
    // bound when the targets are made (every pass binds its own framebuffer before it draws).
    glGenFramebuffers(1, &stillShadowFramebuffer);
    glGenTextures(1, &stillShadowDepthTexture);
    allocateShadowTexture(stillShadowDepthTexture, shadowMapSize);
    attachShadowTexture(stillShadowFramebuffer, stillShadowDepthTexture);
    glGenFramebuffers(1, &shadowFramebuffer);
    glGenTextures(1, &shadowDepthTexture);
    allocateShadowTexture(shadowDepthTexture, shadowMapSize);
    attachShadowTexture(shadowFramebuffer, shadowDepthTexture);

    setTextDepthTarget({hdrDepthRenderbuffer, width, height});
}

}  // namespace quarn
