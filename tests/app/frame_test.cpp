// Whole frames of the real frame loop on the generated level: the chain of passes each
// combination of settings runs, without a single OpenGL error, and a lit picture.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frame_loop.h"
#include "app/frame_profiler.h"
#include "app/hud.h"
#include "app/keys.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "gfx/text_renderer.h"
#include "tests/support/scene_fixture.h"

namespace quarn {
namespace {

using test::SceneTest;
using Pass = FramePass;

// Lets the loop run a fixed number of frames, noting the passes of each and grabbing the
// screen's back buffer as post-processing leaves it, before the swap.
class FrameRecorder : public FrameProfiler {
public:
    explicit FrameRecorder(int frames) : framesLeft(frames) {}

    void beginPass(FramePass pass) override { passes.back().push_back(pass); }
    void endPass(FramePass pass) override {
        if (pass == FramePass::PostProcess) {
            screen.assign(static_cast<size_t>(renderSettings.windowWidth * renderSettings.windowHeight * 3), 0.0f);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, static_cast<GLsizei>(renderSettings.windowWidth),
                         static_cast<GLsizei>(renderSettings.windowHeight), GL_RGB, GL_FLOAT, screen.data());
        }
    }
    bool framePresented() override {
        --framesLeft;
        if (framesLeft > 0) {
            passes.emplace_back();
        }
        return framesLeft > 0;
    }

    int framesLeft = 0;
    std::vector<std::vector<FramePass>> passes = {{}};
    std::vector<float> screen;  // RGB, bottom row first, of the last frame
};

class FrameTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        savedSettings = renderSettings;
        glfwSetWindowShouldClose(window, GLFW_FALSE);
    }
    void TearDown() override {
        setFrameProfiler(nullptr);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        renderSettings = savedSettings;
        SceneTest::TearDown();
    }

    // Runs the real loop for the given number of frames.
    void runFrames(FrameRecorder& recorder) {
        setFrameProfiler(&recorder);
        runFrameLoop();
        setFrameProfiler(nullptr);
    }

    RenderSettings savedSettings;
};

// Where the overlay goes and whether bloom and post-processing run, by settings; every
// frame of each raises no OpenGL error (the fixture fails the test on any).
TEST_F(FrameTest, EachSettingRunsItsChainOfPassesWithoutErrors) {
    struct Chain {
        const char* name;
        bool wireframe;
        bool hdr;
        bool bloom;
        std::vector<FramePass> passes;
    };
    const Chain chains[] = {
        {"defaults: HDR and bloom", false, true, true,
         {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources, Pass::Bloom, Pass::Overlay,
          Pass::PostProcess, Pass::Present}},
        {"HDR without bloom: the overlay twice", false, true, false,
         {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources, Pass::Overlay, Pass::Bloom,
          Pass::Overlay, Pass::PostProcess, Pass::Present}},
        {"no HDR: the blur still runs", false, false, true,
         {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources, Pass::Overlay, Pass::Bloom,
          Pass::PostProcess, Pass::Present}},
        {"wireframe: straight to the screen", true, true, true,
         {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources, Pass::Overlay, Pass::Present}},
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(chain.name);
        renderSettings.wireframe = chain.wireframe;
        renderSettings.hdr = chain.hdr;
        renderSettings.bloom = chain.bloom;
        // F3 switches the polygon mode along with the setting.
        glPolygonMode(GL_FRONT_AND_BACK, chain.wireframe ? GL_LINE : GL_FILL);
        FrameRecorder recorder(2);
        runFrames(recorder);
        ASSERT_EQ(recorder.passes.size(), 2u);
        for (const std::vector<FramePass>& frame : recorder.passes) {
            EXPECT_EQ(frame, chain.passes);
        }
        glfwSetWindowShouldClose(window, GLFW_FALSE);
    }
}

// The default chain ends in a lit, varied picture on the screen, not a black or flat one.
TEST_F(FrameTest, DefaultFrameShowsALitPicture) {
    FrameRecorder recorder(2);
    runFrames(recorder);
    ASSERT_FALSE(recorder.screen.empty());
    const size_t pixels = recorder.screen.size() / 3;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    for (size_t i = 0; i < pixels; ++i) {
        const double luminance = 0.2126 * recorder.screen[3 * i] + 0.7152 * recorder.screen[3 * i + 1] +
                                 0.0722 * recorder.screen[3 * i + 2];
        sum += luminance;
        sumOfSquares += luminance * luminance;
    }
    const double mean = sum / static_cast<double>(pixels);
    const double deviation = std::sqrt(std::max(0.0, sumOfSquares / static_cast<double>(pixels) - mean * mean));
    EXPECT_GT(mean, 0.2) << "the frame is dark";
    EXPECT_LT(mean, 0.95) << "the frame is washed out";
    EXPECT_GT(deviation, 0.05) << "the frame is nearly one flat colour";
}

// Keeps what the screen shows at the end of the frame, whichever chain drew it.
class ScreenRecorder : public FrameRecorder {
public:
    using FrameRecorder::FrameRecorder;
    void beginPass(FramePass pass) override {
        if (pass == FramePass::Present) {
            shown.assign(static_cast<size_t>(renderSettings.windowWidth * renderSettings.windowHeight * 3), 0.0f);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, static_cast<GLsizei>(renderSettings.windowWidth),
                         static_cast<GLsizei>(renderSettings.windowHeight), GL_RGB, GL_FLOAT, shown.data());
        }
        FrameRecorder::beginPass(pass);
    }
    std::vector<float> shown;  // RGB, bottom row first
};

// The pause card's "PAUSED" shows in its own red inside a dark outline in every combination
// of wireframe (F3), HDR (F10) and bloom (F11): the glyphs' pixels are found by their colour
// where the card changed the picture, and each run of them along a row ends in a dark pixel
// within the outline's reach. (Drawn with the depth test on, the glyph lost to its own outline
// and only the black outline showed.)
TEST_F(FrameTest, OverlayTextKeepsItsColourAndOutlineInEverySetting) {
    const glm::vec3 red(1.0f, 0.1f, 0.1f);  // the card's banner colour
    level->run.pressPause();
    renderSettings.showFrameTime = false;
    const int width = static_cast<int>(renderSettings.windowWidth);
    const int height = static_cast<int>(renderSettings.windowHeight);
    for (int settings = 0; settings < 8; ++settings) {
        renderSettings.wireframe = (settings & 1) != 0;
        renderSettings.hdr = (settings & 2) != 0;
        renderSettings.bloom = (settings & 4) != 0;
        SCOPED_TRACE(std::string("wireframe ") + (renderSettings.wireframe ? "on" : "off") + ", HDR " +
                     (renderSettings.hdr ? "on" : "off") + ", bloom " + (renderSettings.bloom ? "on" : "off"));
        glPolygonMode(GL_FRONT_AND_BACK, renderSettings.wireframe ? GL_LINE : GL_FILL);
        const auto screenWith = [&](bool banner) {
            setHudTextSink([banner](Shader* shader, const std::string& text, float x, float y, float scale,
                                    glm::vec3 color) {
                if (banner && text == "PAUSED") {
                    renderText(shader, text, x, y, scale, color);
                }
            });
            ScreenRecorder recorder(2);
            runFrames(recorder);
            glfwSetWindowShouldClose(window, GLFW_FALSE);
            setHudTextSink(nullptr);
            return recorder.shown;
        };
        const std::vector<float> with = screenWith(true);
        const std::vector<float> without = screenWith(false);
        ASSERT_EQ(with.size(), without.size());
        const auto at = [&](const std::vector<float>& screen, int x, int y) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
            return glm::vec3(screen[i], screen[i + 1], screen[i + 2]);
        };
        const auto isText = [&](int x, int y) {
            const glm::vec3 shown = at(with, x, y);
            const glm::vec3 change = glm::abs(shown - at(without, x, y));
            return glm::all(glm::lessThan(glm::abs(shown - red), glm::vec3(0.1f))) &&
                   std::max(change.r, std::max(change.g, change.b)) > 0.1f;
        };
        int textPixels = 0;
        int strokeEnds = 0;
        int outlinedEnds = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x + 4 < width; ++x) {
                if (!isText(x, y)) {
                    continue;
                }
                ++textPixels;
                if (isText(x + 1, y)) {
                    continue;
                }
                ++strokeEnds;
                for (int step = 1; step <= 4; ++step) {
                    const glm::vec3 beside = at(with, x + step, y);
                    if (glm::dot(beside, glm::vec3(0.2126f, 0.7152f, 0.0722f)) < 0.06f) {
                        ++outlinedEnds;
                        break;
                    }
                }
            }
        }
        EXPECT_GT(textPixels, 400) << "no red text on the screen";
        EXPECT_GT(strokeEnds, 20);
        EXPECT_GE(outlinedEnds, strokeEnds * 9 / 10) << "strokes without an outline";
    }
}

// Stands in for the window's framebuffer size.
int screenWidth = 0;
int screenHeight = 0;
void scriptedScreenSize(int* width, int* height) {
    *width = screenWidth;
    *height = screenHeight;
}

// Notes the viewport each pass leaves behind.
class ViewportRecorder : public FrameRecorder {
public:
    using FrameRecorder::FrameRecorder;
    void endPass(FramePass pass) override {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        viewports[static_cast<int>(pass)] = glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]);
        FrameRecorder::endPass(pass);
    }
    glm::ivec4 viewports[static_cast<int>(FramePass::Count)] = {};
};

// Keeps the scene's picture as the main and light-source passes leave it in the HDR
// target, with the target's size: the picture before it is fitted to the screen.
class PictureRecorder : public FrameRecorder {
public:
    using FrameRecorder::FrameRecorder;
    void endPass(FramePass pass) override {
        if (pass == FramePass::LightSources) {
            glBindTexture(GL_TEXTURE_2D, renderTargets.sceneColorTextures[0]);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.x);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.y);
            picture.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 0.0f);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, picture.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        FrameRecorder::endPass(pass);
    }
    glm::ivec2 size{0, 0};
    std::vector<float> picture;  // RGBA, bottom row first
};

// The box round every pixel that differs between two pictures of one size, in pixels.
glm::vec2 differenceBox(const PictureRecorder& with, const PictureRecorder& without) {
    glm::ivec2 low(with.size);
    glm::ivec2 high(-1);
    for (int y = 0; y < with.size.y; ++y) {
        for (int x = 0; x < with.size.x; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(with.size.x) + static_cast<size_t>(x)) * 4;
            float change = 0.0f;
            for (size_t c = 0; c < 3; ++c) {
                change = std::max(change, std::abs(with.picture[i + c] - without.picture[i + c]));
            }
            if (change > 0.05f) {
                low = glm::min(low, glm::ivec2(x, y));
                high = glm::max(high, glm::ivec2(x, y));
            }
        }
    }
    return glm::vec2(high - low + glm::ivec2(1));
}

// After a resize the window-sized targets, every pass's viewport and the overlay follow the
// framebuffer, and the picture keeps its shape: the hero (found as what changes when it is
// shrunk out of sight) is as wide for its height on a 1100 x 500 screen as on 800 x 600.
// The sizes are measured on the screen: the target's pixels times the screen's over the
// target's, so a picture drawn at one shape and shown at another would be caught. Paused
// throughout, the clouds stand still too.
TEST_F(FrameTest, AResizedWindowKeepsThePicturesShape) {
    renderSettings.showFrameTime = false;
    setScreenSizeSource(scriptedScreenSize);
    // Paused, nothing changes between the two pictures but the hero, shrunk to nothing where
    // it stands (moved away, it would take the sun's shadow box with it).
    level->run.pressPause();
    // The chase camera stands so close that the hero fills the picture: step back and up,
    // looking the same way, so the whole hero is in view.
    scene::Camera& camera = *level->camera;
    camera.eye = camera.previousEye = camera.eye - camera.direction * 14.0f + glm::vec3(0.0f, 2.0f, 0.0f);
    const glm::mat4 heroPose = level->player->modelMatrix;
    const float skyTime = level->skyTime;
    const glm::mat4 awayPose = glm::scale(heroPose, glm::vec3(1e-4f));
    const auto heroOnScreen = [&](int width, int height) {
        screenWidth = width;
        screenHeight = height;
        PictureRecorder with(1);
        runFrames(with);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        level->player->modelMatrix = level->player->previousModelMatrix = awayPose;
        PictureRecorder without(1);
        runFrames(without);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        level->player->modelMatrix = level->player->previousModelMatrix = heroPose;
        EXPECT_EQ(with.size, without.size);
        const glm::vec2 box = differenceBox(with, without);
        const glm::vec2 toScreen = glm::vec2(width, height) / glm::vec2(with.size);
        return box * toScreen;
    };

    const glm::vec2 before = heroOnScreen(800, 600);
    const glm::vec2 wide = heroOnScreen(1100, 500);
    ASSERT_GT(before.y, 20.0f) << "no hero found";
    ASSERT_GT(wide.y, 20.0f) << "no hero found";
    const float shapeBefore = before.x / before.y;
    const float shapeWide = wide.x / wide.y;
    // Stretched, it would be 1.65 times as wide for its height: (1100 / 500) / (800 / 600).
    EXPECT_NEAR(shapeWide / shapeBefore, 1.0f, 0.08f) << before.x << " x " << before.y << " then " << wide.x
                                                      << " x " << wide.y;
    // The same height on screen for 5/6 of the window's height.
    EXPECT_NEAR(wide.y / before.y, 500.0f / 600.0f, 0.06f);

    // Every pass at the new size, in the post-processing chain and in wireframe mode.
    for (bool wireframe : {false, true}) {
        SCOPED_TRACE(wireframe ? "wireframe" : "post-processing");
        renderSettings.wireframe = wireframe;
        ViewportRecorder recorder(1);
        runFrames(recorder);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        const glm::ivec4 screen(0, 0, 1100, 500);
        // The shadow map is drawn whole, whatever the window (a lower quality's smaller map
        // too: LowerQualitiesDrawTheSceneSmallerAndTheTextAtTheWindowsSize).
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Shadow)], glm::ivec4(0, 0, 4096, 4096));
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Main)], screen);
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Overlay)], screen);
        if (!wireframe) {
            EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Bloom)], screen);
            EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::PostProcess)], screen);
        }
    }
    renderSettings.wireframe = false;
    GLfloat projection[16] = {};
    glGetUniformfv(textShader->program, glGetUniformLocation(textShader->program, "projection"), projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1100.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 500.0f);

    // The clouds stood still through the paused frames as well.
    EXPECT_EQ(level->skyTime, skyTime);

    // Back to the fixture's size for the tests that follow.
    screenWidth = 800;
    screenHeight = 600;
    FrameRecorder back(1);
    runFrames(back);
    setScreenSizeSource(nullptr);
    EXPECT_EQ(renderSettings.windowWidth, 800u);
    EXPECT_EQ(renderSettings.windowHeight, 600u);
}

// Notes the viewport each pass leaves and what the screen shows at the end of the frame.
class ViewportAndScreenRecorder : public ScreenRecorder {
public:
    using ScreenRecorder::ScreenRecorder;
    void endPass(FramePass pass) override {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        viewports[static_cast<int>(pass)] = glm::ivec4(viewport[0], viewport[1], viewport[2], viewport[3]);
        ScreenRecorder::endPass(pass);
    }
    glm::ivec4 viewports[static_cast<int>(FramePass::Count)] = {};
};

glm::ivec2 textureSize(GLuint texture) {
    glm::ivec2 size(0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.y);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

glm::ivec2 renderbufferSize(GLuint renderbuffer) {
    glm::ivec2 size(0);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &size.x);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return size;
}

// Below high, the 3-D passes and the bloom draw into smaller targets, the post-processing
// pass finishes the picture at their size, it is scaled up onto the whole screen, and the
// overlay comes after it at the window's resolution: the pause card's red "PAUSED" covers the same pixels, as sharp as at high (drawn
// into the small target and scaled up, its edges would blur). The picture is as bright as at
// high: nothing black, nothing out of place.
TEST_F(FrameTest, LowerQualitiesDrawTheSceneSmallerAndTheTextAtTheWindowsSize) {
    level->run.pressPause();
    renderSettings.showFrameTime = false;
    setHudTextSink([](Shader* shader, const std::string& text, float x, float y, float scale, glm::vec3 color) {
        if (text == "PAUSED") {
            renderText(shader, text, x, y, scale, color);
        }
    });
    const glm::vec3 red(1.0f, 0.1f, 0.1f);  // the card's banner colour
    const auto redPixels = [&](const std::vector<float>& screen) {
        std::vector<bool> found(screen.size() / 3, false);
        for (size_t i = 0; i < found.size(); ++i) {
            const glm::vec3 shown(screen[3 * i], screen[3 * i + 1], screen[3 * i + 2]);
            found[i] = glm::all(glm::lessThan(glm::abs(shown - red), glm::vec3(0.1f)));
        }
        return found;
    };
    const auto meanLuminance = [](const std::vector<float>& screen) {
        double sum = 0.0;
        for (size_t i = 0; i < screen.size(); i += 3) {
            sum += 0.2126 * screen[i] + 0.7152 * screen[i + 1] + 0.0722 * screen[i + 2];
        }
        return sum / static_cast<double>(screen.size() / 3);
    };
    struct Level {
        Quality quality;
        glm::ivec2 size;  // of the 3-D passes, for the 800 x 600 window
        std::vector<FramePass> passes;
        GLsizei shadowMap;  // texels a side
    };
    const std::vector<FramePass> designed = {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources,
                                             Pass::Bloom, Pass::Overlay, Pass::PostProcess, Pass::Present};
    const std::vector<FramePass> overlayLast = {Pass::Update, Pass::Sound, Pass::Shadow, Pass::Main, Pass::LightSources,
                                                Pass::Bloom, Pass::PostProcess, Pass::Overlay, Pass::Present};
    const Level levels[] = {
        {Quality::High, {800, 600}, designed, 4096},
        {Quality::Medium, {600, 450}, overlayLast, 4096},
        {Quality::Low, {400, 300}, overlayLast, 2048},
        // Auto at the scale its controller holds (its first step, 0.625, until a second of
        // frames has been measured): below; sized after the run.
        {Quality::Auto, {0, 0}, overlayLast, 0},
    };
    const glm::ivec4 wholeWindow(0, 0, 800, 600);
    std::vector<bool> highText;
    double highLuminance = 0.0;
    for (const Level& listed : levels) {
        SCOPED_TRACE(qualityLevel(listed.quality).name);
        renderSettings.quality = listed.quality;
        ViewportAndScreenRecorder recorder(2);
        runFrames(recorder);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        Level l = listed;
        if (l.quality == Quality::Auto) {
            const QualityLevel at = drawnLevel(Quality::Auto, renderSettings.autoScale);
            l.size = {renderSizeFor(at.renderScale, 800), renderSizeFor(at.renderScale, 600)};
            l.shadowMap = at.shadowMapSize;
            EXPECT_LT(at.renderScale, 1.0f) << "a software renderer drew the whole window at auto";
        }
        EXPECT_EQ(recorder.passes.back(), l.passes);
        const glm::ivec4 scene(0, 0, l.size.x, l.size.y);
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Main)], scene);
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Bloom)], scene);
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Shadow)], glm::ivec4(0, 0, l.shadowMap, l.shadowMap));
        EXPECT_EQ(textureSize(renderTargets.shadowDepthTexture), glm::ivec2(l.shadowMap));
        EXPECT_EQ(textureSize(renderTargets.stillShadowDepthTexture), glm::ivec2(l.shadowMap));
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::PostProcess)], wholeWindow);
        EXPECT_EQ(recorder.viewports[static_cast<int>(Pass::Overlay)], l.quality == Quality::High ? scene : wholeWindow);
        for (GLuint texture :
             {renderTargets.sceneColorTextures[0], renderTargets.sceneColorTextures[1],
              renderTargets.pingpongTextures[0], renderTargets.pingpongTextures[1], renderTargets.upscaleTexture}) {
            EXPECT_EQ(textureSize(texture), l.size);
        }
        // The overlay re-specifies the scene's depth: at the target's size, not the window's.
        EXPECT_EQ(renderbufferSize(renderTargets.hdrDepthRenderbuffer), l.size);

        const std::vector<bool> text = redPixels(recorder.shown);
        const double luminance = meanLuminance(recorder.shown);
        if (l.quality == Quality::High) {
            highText = text;
            highLuminance = luminance;
            continue;
        }
        size_t inHigh = 0;
        size_t inBoth = 0;
        size_t inThis = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            inHigh += highText[i] ? 1 : 0;
            inThis += text[i] ? 1 : 0;
            inBoth += highText[i] && text[i] ? 1 : 0;
        }
        ASSERT_GT(inHigh, 400u) << "no red text at high";
        EXPECT_GE(inBoth, inHigh * 97 / 100) << "the text lost pixels";
        EXPECT_LE(inThis, inHigh * 103 / 100) << "the text grew";
        EXPECT_NEAR(luminance, highLuminance, 0.03);
    }
    setHudTextSink(nullptr);

    // Back at high, the targets are the window's size again.
    renderSettings.quality = Quality::High;
    FrameRecorder back(1);
    runFrames(back);
    EXPECT_EQ(textureSize(renderTargets.sceneColorTextures[0]), glm::ivec2(800, 600));
    EXPECT_EQ(renderbufferSize(renderTargets.hdrDepthRenderbuffer), glm::ivec2(800, 600));
}

// Minimised, the framebuffer is 0 x 0: nothing is drawn, the game goes on and is heard, no
// GL error (the fixture fails on any), and the next frame of a restored window draws in full.
TEST_F(FrameTest, AMinimisedWindowSkipsDrawingButTheGameGoesOn) {
    screenWidth = 0;
    screenHeight = 0;
    setScreenSizeSource(scriptedScreenSize);
    // Each frame lasts longer than a game step, so every one of them runs the game.
    struct StepLongFrames : FrameRecorder {
        using FrameRecorder::FrameRecorder;
        bool framePresented() override {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return FrameRecorder::framePresented();
        }
    } minimised(3);
    const mat4 spinBefore = level->spinningRock->modelMatrix;
    runFrames(minimised);
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    ASSERT_EQ(minimised.passes.size(), 3u);
    for (const std::vector<FramePass>& frame : minimised.passes) {
        EXPECT_EQ(frame, (std::vector<FramePass>{Pass::Update, Pass::Sound, Pass::Present}));
    }
    EXPECT_NE(level->spinningRock->modelMatrix, spinBefore);

    screenWidth = 800;
    screenHeight = 600;
    FrameRecorder restored(1);
    runFrames(restored);
    setScreenSizeSource(nullptr);
    EXPECT_EQ(restored.passes[0].back(), Pass::Present);
    EXPECT_EQ(restored.passes[0].size(), 9u);
}

// The real loop with one slow frame, a third of a second as the software renderer draws at
// its worst: a 50 ms UP and a 100 ms LEFT that came and went while it was drawn act for as
// long as they were held (half a metre, 9 degrees, give or take one step), not for the
// whole frame.
TEST_F(FrameTest, KeysPressedDuringASlowFrameActForAsLongAsTheyWereHeld) {
    struct SlowFrame : FrameRecorder {
        SlowFrame(int frames, ScriptedInput& keys) : FrameRecorder(frames), keys(keys) {}
        void beginPass(FramePass pass) override {
            FrameRecorder::beginPass(pass);
            if (pass == FramePass::Main && passes.size() == 2) {
                const double t = glfwGetTime();
                keys.pressAt(GLFW_KEY_UP, t + 0.02);
                keys.releaseAt(GLFW_KEY_UP, t + 0.07);
                keys.pressAt(GLFW_KEY_LEFT, t + 0.09);
                keys.releaseAt(GLFW_KEY_LEFT, t + 0.19);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        bool framePresented() override {
            frameEnds.push_back(glfwGetTime());
            return FrameRecorder::framePresented();
        }
        ScriptedInput& keys;
        std::vector<double> frameEnds;
    } slow(4, keys);
    // A small window, so that the frames around the slow one are quick even on a busy machine.
    screenWidth = 320;
    screenHeight = 240;
    setScreenSizeSource(scriptedScreenSize);
    const vec3 from = level->player->getPosition();
    const vec3 facing = level->player->getOrientation();
    runFrames(slow);
    setScreenSizeSource(nullptr);
    const vec3 to = level->player->getPosition();
    const vec3 now = level->player->getOrientation();
    const float walked = glm::length(vec2(to.x - from.x, to.z - from.z));
    const float turned =
        std::fabs(glm::degrees(std::atan2(facing.z * now.x - facing.x * now.z, glm::dot(facing, now))));
    // A frame longer than kMaxCatchUp (a busy machine) plays only that much game time, and its
    // keys count in proportion: shorter, but the same share of the frame as they were held.
    const double slowFrame = slow.frameEnds[1] - slow.frameEnds[0];
    const float share = static_cast<float>(std::min(1.0, scene::kMaxCatchUp / slowFrame));
    std::printf("slow frame %.3f s: walked %.2f m, turned %.1f degrees\n", slowFrame, walked, turned);
    EXPECT_NEAR(walked, 0.5f * share, 0.17f);
    EXPECT_NEAR(turned, 9.0f * share, 2.0f);
}

// The same slow frame with the keys as the game hears them: the real key callback stamps
// each press and release on the clock when it comes (here while the frame is drawn), and the
// steps ask GLFW's own input source for what it stamped. Each key acts for as long as it was
// held, measured on the same clock around the calls.
TEST_F(FrameTest, TheKeyCallbackStampsKeysDuringASlowFrameAsTheyWereHeld) {
    struct SlowFrame : FrameRecorder {
        explicit SlowFrame(int frames) : FrameRecorder(frames) {}
        // Sleeps, then hands the callback one change; when it came, on the input clock.
        double keyAfter(int milliseconds, int key, int action) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            const double before = glfwGetTime();
            keyCallback(quarn::window, key, 0, action, 0);
            return 0.5 * (before + glfwGetTime());
        }
        void beginPass(FramePass pass) override {
            FrameRecorder::beginPass(pass);
            if (pass == FramePass::Main && passes.size() == 2) {
                const double upDown = keyAfter(20, GLFW_KEY_UP, GLFW_PRESS);
                upHeld = keyAfter(50, GLFW_KEY_UP, GLFW_RELEASE) - upDown;
                const double leftDown = keyAfter(20, GLFW_KEY_LEFT, GLFW_PRESS);
                leftHeld = keyAfter(100, GLFW_KEY_LEFT, GLFW_RELEASE) - leftDown;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        bool framePresented() override {
            frameEnds.push_back(glfwGetTime());
            return FrameRecorder::framePresented();
        }
        std::vector<double> frameEnds;
        double upHeld = 0.0;    // seconds
        double leftHeld = 0.0;  // seconds
    } slow(4);
    screenWidth = 320;
    screenHeight = 240;
    setScreenSizeSource(scriptedScreenSize);
    setInputSource(nullptr);
    const vec3 from = level->player->getPosition();
    const vec3 facing = level->player->getOrientation();
    runFrames(slow);
    setInputSource(&keys);
    setScreenSizeSource(nullptr);
    const vec3 to = level->player->getPosition();
    const vec3 now = level->player->getOrientation();
    const float walked = glm::length(vec2(to.x - from.x, to.z - from.z));
    const float turned =
        std::fabs(glm::degrees(std::atan2(facing.z * now.x - facing.x * now.z, glm::dot(facing, now))));
    const double slowFrame = slow.frameEnds[1] - slow.frameEnds[0];
    const float share = static_cast<float>(std::min(1.0, scene::kMaxCatchUp / slowFrame));
    std::printf("slow frame %.3f s: UP %.3f s walked %.2f m, LEFT %.3f s turned %.1f degrees\n", slowFrame,
                slow.upHeld, walked, slow.leftHeld, turned);
    // 10 m a second walking and 90 degrees a second turning, as the scripted 50 ms and 100 ms give.
    EXPECT_NEAR(walked, 10.0f * static_cast<float>(slow.upHeld) * share, 0.17f);
    EXPECT_NEAR(turned, 90.0f * static_cast<float>(slow.leftHeld) * share, 2.0f);
}

}  // namespace
}  // namespace quarn
