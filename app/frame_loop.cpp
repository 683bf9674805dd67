#include "app/frame_loop.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <thread>

#include "app/audio.h"
#include "app/auto_scale.h"
#include "app/bright_tiles.h"
#include "app/frame_profiler.h"
#include "app/gamepad.h"
#include "app/hud.h"
#include "app/keys.h"
#include "app/quality.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/replay.h"
#include "app/startup.h"
#include "app/track_menu.h"
#include "app/shell.h"
#include "gfx/text_renderer.h"
#include "gfx/texture.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn {

namespace {

// Seconds a window with no pixels waits for input before it runs the game again.
constexpr double kMinimisedWait = 1.0 / 60.0;
// Seconds a minimised (iconified) window sleeps in the event wait between looks at whether
// it is shown again: it wakes at once for any event, showing it included.
constexpr double kIconifiedWait = 0.5;

// While the driver draws, the keys are polled this often: a key's change is stamped within
// this much of when it came, and the main thread sleeps between polls.
constexpr auto kDrawPollInterval = std::chrono::milliseconds(2);

GLuint quadVAO = 0;
GLuint quadVBO = 0;

FrameProfiler* profiler = nullptr;

// Auto's controller, fed every frame drawn at auto; it starts again whenever the player
// picks auto.
AutoScale autoScale;
bool drewAtAuto = false;
// The last frame was drawn (a minimised window's frames only wait for input: their time says
// nothing of what drawing costs).
bool lastFrameDrawn = false;

void glfwScreenSize(int* width, int* height) {
    glfwGetFramebufferSize(window, width, height);
}
ScreenSizeSource screenSize = glfwScreenSize;

// Tells the profiler, if any, that a pass runs for the lifetime of this object.
class PassScope {
public:
    explicit PassScope(FramePass pass) : pass(pass) {
        if (profiler != nullptr) {
            profiler->beginPass(pass);
        }
    }
    ~PassScope() {
        if (profiler != nullptr) {
            profiler->endPass(pass);
        }
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    FramePass pass;
};

// The overlay's projection and the camera's aspect follow the framebuffer, in the frame
// that finds a new size, so the picture is never drawn at one shape and shown at another
// (the targets follow in followRenderSize). A minimised window (0 x 0) keeps the last size.
void followWindowSize(GLsizei screenWidth, GLsizei screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) {
        return;
    }
    const uint32_t width = static_cast<uint32_t>(screenWidth);
    const uint32_t height = static_cast<uint32_t>(screenHeight);
    if (width == renderSettings.windowWidth && height == renderSettings.windowHeight) {
        return;
    }
    renderSettings.windowWidth = width;
    renderSettings.windowHeight = height;
    setTextProjection(*textShader, screenWidth, screenHeight);
    app::scene->camera->width = screenWidth;
    app::scene->camera->height = screenHeight;
}

// The 3-D passes are drawn smaller than the window: the post-processing pass finishes the
// picture at their size, it is scaled up onto the screen, and the overlay goes on after it
// at the window's own resolution.
bool drawnBelowWindowSize() {
    return renderTargets.width != static_cast<GLsizei>(renderSettings.windowWidth) ||
           renderTargets.height != static_cast<GLsizei>(renderSettings.windowHeight);
}

// At auto, the last frame's time moves the scale (the targets follow in followRenderSize);
// a frame at another level is not auto's to judge, and a new pick of auto starts afresh.
void followFrameBudget(double frameTime) {
    if (renderSettings.quality != Quality::Auto) {
        drewAtAuto = false;
        return;
    }
    if (!drewAtAuto) {
        autoScale.restart();
        drewAtAuto = true;
    } else if (lastFrameDrawn) {
        autoScale.frameTook(frameTime);
    }
    renderSettings.autoScale = autoScale.scale();
}

// What the passes below the shell read of the render settings, handed to them as values:
// the textures' filters, the scene's lines and its culling.
void handDownDrawSettings() {
    textureSampling = {renderSettings.bilinearSampling, renderSettings.mipmapMode};
    app::scene->drawSwitches = {renderSettings.wireframe, renderSettings.frustumCulling};
}

void drawOverlay() {
    PassScope scope(FramePass::Overlay);
    renderHud();
    pollWhileDrawing();
}

// Blurs the bright part of the scene into renderTargets.pingpongTextures[0], alternating
// directions, as many passes as the quality gives (ten at high, five each way: a soft glow).
// Where marking pays (brightTilesPayOff), each pass draws only within the blur's reach of
// the bright output's pixels that are not black; the rest of both targets stays the black
// that a blur of black would give. Otherwise each pass covers the whole target, which gives
// the same bloom. The first pass into each target (which does not read it) clears it, so
// that the clear costs no framebuffer switch of its own.
void blurBrightParts() {
    const int passes = drawnLevel(renderSettings.quality, renderSettings.autoScale).bloomPasses;
    const bool marked = brightTilesPayOff(passes, renderTargets.width, renderTargets.height);
    if (marked) {
        renderTargets.brightTiles.collect(renderTargets.sceneColorTextures[1]);
    } else {
        glViewport(0, 0, renderTargets.width, renderTargets.height);
    }
    glUseProgram(blurShader->program);
    bool horizontal = true;
    bool first = true;
    for (int pass = 0; pass < passes; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.pingpongFramebuffers[horizontal ? 1 : 0]);
        if (pass < 2) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
        blurShader->setInt("horizontal", horizontal ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D,
                      first ? renderTargets.sceneColorTextures[1] : renderTargets.pingpongTextures[horizontal ? 0 : 1]);
        if (marked) {
            renderTargets.brightTiles.draw();
        } else {
            renderQuad();
        }
        horizontal = !horizontal;
        first = false;
    }
}

void postProcess() {
    glUseProgram(postProcessingShader->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, renderTargets.sceneColorTextures[0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, renderTargets.pingpongTextures[0]);
    postProcessingShader->setInt("hdrEnabled", renderSettings.hdr ? 1 : 0);
    postProcessingShader->setInt("bloomEnabled", renderSettings.bloom ? 1 : 0);
    renderQuad();
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// 12.-13. Present
void present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        PassScope scope(FramePass::Present);
        glfwSwapBuffers(window);
    }
    if (profiler != nullptr && !profiler->framePresented()) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

}  // namespace

void followRenderSize() {
    const QualityLevel level = drawnLevel(renderSettings.quality, renderSettings.autoScale);
    const GLsizei width = renderSizeFor(level.renderScale, static_cast<GLsizei>(renderSettings.windowWidth));
    const GLsizei height = renderSizeFor(level.renderScale, static_cast<GLsizei>(renderSettings.windowHeight));
    if (width != renderTargets.width || height != renderTargets.height) {
        renderTargets.resize(width, height);
    }
    const GLsizei shadowSize = level.shadowMapSize;
    if (shadowSize != renderTargets.shadowMapSize) {
        renderTargets.resizeShadowMaps(shadowSize);
    }
}

// Every pass ends here, so that a pass reading the last one's target does not wait for it
// inside the driver.
void pollWhileDrawing() {
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    while (glClientWaitSync(drawn, 0, 0) == GL_TIMEOUT_EXPIRED) {
        glfwPollEvents();
        std::this_thread::sleep_for(kDrawPollInterval);
    }
    glDeleteSync(drawn);
    glfwPollEvents();
}

const AutoScale& autoScaleController() {
    return autoScale;
}

void setFrameProfiler(FrameProfiler* newProfiler) {
    profiler = newProfiler;
}

void setScreenSizeSource(ScreenSizeSource source) {
    screenSize = source != nullptr ? source : glfwScreenSize;
}

// 4. Shadow pass: the scene's depth from the light, front faces culled. The still casters are
// drawn only when the world changed; the scene clears what it draws.
void drawShadowPass(scene::Scene& scene) {
    glViewport(0, 0, renderTargets.shadowMapSize, renderTargets.shadowMapSize);
    glUseProgram(depthShader->program);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    scene.renderShadows(depthShader.get(), frameShadowMaps());
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

scene::Scene::ShadowMaps frameShadowMaps() {
    return {renderTargets.stillShadowFramebuffer, renderTargets.stillShadowDepthTexture, renderTargets.shadowFramebuffer,
            renderTargets.shadowDepthTexture, renderTargets.shadowMapSize};
}

// 5.-7. Main pass: into the HDR target, or straight to the screen as lines.
void drawMainPass(scene::Scene& scene, GLsizei screenWidth, GLsizei screenHeight) {
    if (!renderSettings.wireframe) {
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        glViewport(0, 0, renderTargets.width, renderTargets.height);
    } else {
        glViewport(0, 0, screenWidth, screenHeight);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(mainShader->program);
    mainShader->setInt("varianceShadowMappingEnabled", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, renderTargets.shadowDepthTexture);
    scene.render(mainShader.get());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// 8. Light sources: the sun's marker and the arrows, over the main pass's picture.
void drawLightSources(scene::Scene& scene) {
    glUseProgram(lightSourceShader->program);
    scene.renderLightSources(lightSourceShader.get());
}

void renderQuad() {
    if (quadVAO == 0) {
        // x, y, z, u, v: a triangle strip over the whole viewport.
        const float vertices[] = {
            -1.0f, 1.0f, 0.0f, 0.0f, 1.0f,
            -1.0f, -1.0f, 0.0f, 0.0f, 0.0f,
            1.0f, 1.0f, 0.0f, 1.0f, 1.0f,
            1.0f, -1.0f, 0.0f, 1.0f, 0.0f,
        };
        glGenVertexArrays(1, &quadVAO);
        glGenBuffers(1, &quadVBO);
        glBindVertexArray(quadVAO);
        glBindBuffer(GL_ARRAY_BUFFER, quadVBO);
        glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
    }
    glBindVertexArray(quadVAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void runFrameLoop() {
    double previousTime = glfwGetTime();
    while (glfwWindowShouldClose(window) == GLFW_FALSE) {
        // 0. A minimised window is not seen: nothing is stepped or drawn, and the loop
        // sleeps in the event wait until it is shown again. The time it was away is not the
        // game's: the next frame's time starts when it came back, so the run's clock does
        // not leap.
        if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE) {
            glfwWaitEventsTimeout(kIconifiedWait);
            previousTime = glfwGetTime();
            continue;
        }

        // 1. Timing: the frame's real duration; the game itself runs in fixed steps (3.).
        // The keys that came during the swap are stamped first, before the time they act by.
        glfwPollEvents();
        const double now = glfwGetTime();
        const double frameTime = now - previousTime;
        deltaTime = static_cast<float>(frameTime);
        previousTime = now;

        // 2. Input: the function keys arrive through the key callback, those heard while the
        // last frame was drawn first. Every key change is stamped with when a poll saw it.
        holdBackKeyActions(false);
        actOnHeldBackKeys();
        glfwPollEvents();
        // A watched run left with ENTER: the player's level is back as it stood.
        leaveWatchedRun();
        if (input().keyDown(window, GLFW_KEY_ESCAPE)) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        pollGamepad();
        // Another track, asked for on a card: built now, played from the next frame, whose
        // time starts after the build.
        if (requestedTrack != 0) {
            const int number = requestedTrack;
            requestedTrack = 0;
            switchToTrack(number);
            previousTime = glfwGetTime();
            continue;
        }
        // Once per frame, not per overlay pass: three seconds whatever the settings.
        tickStatusMessage(deltaTime);
        GLsizei screenWidth = 0;
        GLsizei screenHeight = 0;
        screenSize(&screenWidth, &screenHeight);
        followWindowSize(screenWidth, screenHeight);
        followFrameBudget(frameTime);
        followRenderSize();
        // Where the overlay goes: into the targets, where the bloom and post-processing carry
        // it to the screen with the picture, or onto the screen after post-processing when the
        // targets are smaller than the window (scaled up with them, the text would blur).
        const bool overlayOnScreen = drawnBelowWindowSize() && !renderSettings.wireframe;

        // 3. Update: as many fixed steps as the frame's time allows, each acting on the keys
        // as they were at its own time on the clock (a key tapped between two steps counts in
        // the later one); then the passes below draw what moves between the last two steps.
        {
            PassScope scope(FramePass::Update);
            glUseProgram(mainShader->program);
            // A replay plays its steps at the viewer's speed; its keys come by step, not by time.
            const double played = replayFrameTime(frameTime);
            app::scene->advance(played, nullptr, replayRunning() ? -1.0 : now);
            // The clouds drift with the game, not the wall clock: a pause holds them.
            if (!app::scene->run.paused()) {
                app::scene->skyTime += static_cast<float>(played);
            }
            checkReplay(window, *app::scene);
        }

        // 3b. Sound: what the update recorded, heard from the camera; never waits on the device.
        {
            PassScope scope(FramePass::Sound);
            playFrameSound();
        }
        holdBackKeyActions(true);

        // A window of no pixels (0 x 0): the game goes on, nothing is drawn. Instead of
        // spinning, the loop waits for input for about one game step (1/60 s), which keeps
        // the steps coming and the processor free.
        lastFrameDrawn = screenWidth > 0 && screenHeight > 0;
        if (!lastFrameDrawn) {
            present();
            glfwWaitEventsTimeout(kMinimisedWait);
            continue;
        }

        // The passes draw with the player's switches as they stand this frame.
        handDownDrawSettings();

        // 4. Shadow pass: the scene's depth from the sun.
        {
            PassScope scope(FramePass::Shadow);
            drawShadowPass(*app::scene);
            pollWhileDrawing();
        }

        // 5.-7. Main pass: the lit scene, into the HDR target or as lines onto the screen.
        {
            PassScope scope(FramePass::Main);
            drawMainPass(*app::scene, screenWidth, screenHeight);
            pollWhileDrawing();
        }

        // 8. Light sources: the sun's marker and the arrows.
        {
            PassScope scope(FramePass::LightSources);
            drawLightSources(*app::scene);
            pollWhileDrawing();
        }

        // 9. Overlay into the scene when it would not reach the bloom texture.
        if ((!renderSettings.hdr || !renderSettings.bloom || renderSettings.wireframe) && !overlayOnScreen) {
            drawOverlay();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // 10.-11. Bloom and post-processing.
        if (!renderSettings.wireframe) {
            {
                PassScope scope(FramePass::Bloom);
                blurBrightParts();
                pollWhileDrawing();
            }
            // With HDR on, the overlay rides in the bloom texture to the screen.
            if (renderSettings.hdr && !overlayOnScreen) {
                drawOverlay();
            }
            {
                PassScope scope(FramePass::PostProcess);
                if (overlayOnScreen) {
                    // Finished at the targets' size (a quarter of the pixels at low), then
                    // scaled up filtered: one fetch a screen pixel instead of the whole pass.
                    glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.upscaleFramebuffer);
                    glViewport(0, 0, renderTargets.width, renderTargets.height);
                    postProcess();
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, renderTargets.upscaleFramebuffer);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                    glBlitFramebuffer(0, 0, renderTargets.width, renderTargets.height, 0, 0, screenWidth, screenHeight,
                                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                    glViewport(0, 0, screenWidth, screenHeight);
                } else {
                    glBindFramebuffer(GL_FRAMEBUFFER, 0);
                    glViewport(0, 0, screenWidth, screenHeight);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    postProcess();
                }
                pollWhileDrawing();
            }
            // 11b. Overlay onto the screen, sharp at the window's resolution.
            if (overlayOnScreen) {
                drawOverlay();
            }
        }

        present();
    }
    holdBackKeyActions(false);
    actOnHeldBackKeys();
}

}  // namespace quarn
