// The bloom blur drawn only round the bright tiles gives, texel for texel, what the ten
// full-screen passes give: light near the edges and corners, lone pixels, blobs and an
// image with nothing bright at all.
#include "app/bright_tiles.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/frame_loop.h"
#include "gfx/shader.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

// Not a multiple of the tile size either way: the last column and row of tiles hang over.
constexpr GLsizei kWidth = 203;   // pixels
constexpr GLsizei kHeight = 121;  // pixels
constexpr int kBlurPasses = 10;

struct Target {
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// A float colour target like the game's bloom buffers.
Target makeTarget(const std::vector<float>& rgb = {}) {
    Target target;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, kWidth, kHeight, 0, GL_RGB, GL_FLOAT, rgb.empty() ? nullptr : rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &target.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void release(const Target& target) {
    glDeleteFramebuffers(1, &target.framebuffer);
    glDeleteTextures(1, &target.texture);
}

std::vector<float> readBack(GLuint texture) {
    std::vector<float> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_FLOAT, rgb.data());
    return rgb;
}

std::unique_ptr<Shader> blur;
// Its own set of marks and rectangles, for the test's small target.
BrightTiles tiles;

class BrightTilesTest : public test::GlTest {
protected:
    static void SetUpTestSuite() {
        test::sharedGlWindow();
        blur = std::make_unique<Shader>("Shader/gaussian_blur_shader.vert", "Shader/gaussian_blur_shader.frag");
        tiles.create(kWidth, kHeight);
    }
    static void TearDownTestSuite() {
        tiles.release();
        blur.reset();
    }

    // The frame's ten alternating passes from `bright` into targets[0], each drawn by `draw`.
    void blurInto(GLuint bright, const std::array<Target, 2>& targets, const std::function<void()>& draw) {
        for (const Target& target : targets) {
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glViewport(0, 0, kWidth, kHeight);
        glUseProgram(blur->program);
        bool horizontal = true;
        for (int pass = 0; pass < kBlurPasses; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, targets[horizontal ? 1 : 0].framebuffer);
            glUniform1i(glGetUniformLocation(blur->program, "horizontal"), horizontal ? 1 : 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, pass == 0 ? bright : targets[horizontal ? 0 : 1].texture);
            draw();
            horizontal = !horizontal;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Full-screen passes against passes over the collected tiles, for one bright image.
    void expectSameBloom(const std::vector<std::array<int, 2>>& brightPixels) {
        std::vector<float> rgb(static_cast<size_t>(kWidth) * kHeight * 3, 0.0f);
        for (const auto& pixel : brightPixels) {
            const size_t at = (static_cast<size_t>(pixel[1]) * kWidth + pixel[0]) * 3;
            rgb[at] = 2.5f;
            rgb[at + 1] = 1.25f;
            rgb[at + 2] = 0.375f;
        }
        const Target bright = makeTarget(rgb);
        const std::array<Target, 2> full = {makeTarget(), makeTarget()};
        const std::array<Target, 2> tiled = {makeTarget(), makeTarget()};

        blurInto(bright.texture, full, [] { renderQuad(); });
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        tiles.collect(bright.texture);
        blurInto(bright.texture, tiled, [] { tiles.draw(); });

        const std::vector<float> expected = readBack(full[0].texture);
        const std::vector<float> actual = readBack(tiled[0].texture);
        size_t differing = 0;
        size_t lit = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            differing += expected[i] != actual[i] ? 1 : 0;
            lit += expected[i] != 0.0f ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(lit > 0, !brightPixels.empty());
        for (const Target& target : {bright, full[0], full[1], tiled[0], tiled[1]}) {
            release(target);
        }
    }
};

TEST_F(BrightTilesTest, TiledBlurMatchesTheFullScreenBlur) {
    // Corners, edges, lone pixels in mid-tile and on tile borders, a blob across tiles.
    expectSameBloom({{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth - 1, 0}, {0, kHeight - 1}});
    expectSameBloom({{100, 0}, {0, 60}, {202, 77}, {57, 120}});
    expectSameBloom({{20, 20}, {7, 40}, {8, 40}, {150, 63}});
    std::vector<std::array<int, 2>> blob;
    for (int y = 50; y < 70; ++y) {
        for (int x = 90; x < 125; ++x) {
            blob.push_back({x, y});
        }
    }
    expectSameBloom(blob);
}

TEST_F(BrightTilesTest, NothingBrightLeavesTheBloomBlack) {
    expectSameBloom({});
}

// The marks are read back, which waits for the scene: only low quality's two passes over a
// small window's quarter-size target are cheaper blurred whole.
TEST(BrightTilesPayOff, OnlyAFewPassesOverASmallTargetGoWithoutMarks) {
    struct Case {
        int passes;
        GLsizei width, height;
        bool marked;
    };
    for (const Case& c : {Case{2, 400, 300, false}, Case{2, 550, 250, false}, Case{2, 960, 540, true},
                          Case{6, 600, 450, true}, Case{10, 800, 600, true}, Case{10, 400, 300, true}}) {
        EXPECT_EQ(brightTilesPayOff(c.passes, c.width, c.height), c.marked)
            << c.passes << " passes over " << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace quarn
