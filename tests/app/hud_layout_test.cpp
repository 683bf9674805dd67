// The overlay's lines measured with the real font: at every window size a player may use,
// from 640 x 360 to 3840 x 2160 and odd shapes between, every line (with its outline) stays
// inside the window and no two lines overlap, whatever the run shows.
// Its own executable: the glyphs are loaded once per process and give every line its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/render_settings.h"
#include "app/shell.h"
#include "gfx/text_renderer.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

// The text program's outline reaches this far round every glyph.
constexpr float kOutlinePixels = 3.0f;

struct Box {
    std::string text;
    float left, right, bottom, top;  // window pixels
};

// The box of one line: the pen's travel across, the tallest glyph above the baseline and
// the deepest below it, grown by the outline.
Box lineBox(const std::string& text, float x, float y, float scale) {
    float above = 0.0f;
    float below = 0.0f;
    for (const char c : text) {
        const auto found = glyphs.find(c);
        if (found == glyphs.end()) {
            continue;
        }
        above = std::max(above, static_cast<float>(found->second.offset.y));
        below = std::max(below, static_cast<float>(found->second.size.y - found->second.offset.y));
    }
    return {text, x - kOutlinePixels, x + textWidth(text, scale) + kOutlinePixels, y - below * scale - kOutlinePixels,
            y + above * scale + kOutlinePixels};
}

bool overlap(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

class HudLayoutTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_NE(window, nullptr);
        if (textShader == nullptr) {
            textShader = std::make_unique<Shader>(QUARN_SHADER_DIR "/text_shader.vert",
                                                  QUARN_SHADER_DIR "/text_shader.frag");
            testing::internal::CaptureStdout();
            initTextRenderer(QUARN_TEST_FONT);
            testing::internal::GetCapturedStdout();
        }
        setHudTextSink([this](Shader*, const std::string& text, float x, float y, float scale, glm::vec3) {
            boxes.push_back(lineBox(text, x, y, scale));
        });
    }
    void TearDown() override {
        setHudTextSink(nullptr);
        renderSettings = RenderSettings();
        GlTest::TearDown();
    }

    std::vector<Box> boxes;
};

struct WindowCase {
    uint32_t width, height;
};
const WindowCase kWindows[] = {
    {640, 360}, {800, 600}, {1100, 500}, {1280, 720}, {1920, 1080}, {3840, 2160},
    {640, 480}, {2560, 1080}, {1000, 1000}, {700, 1000},  // ultra-wide, square, portrait
};

struct RunCase {
    const char* name;
    HudRun run;
};

HudRun makeRun(bool won, bool over, bool paused, bool newBest, const std::string& note) {
    HudRun run;
    run.gameWon = won;
    run.gameOver = over;
    run.paused = paused;
    run.timed = true;
    run.runSteps = 599994;  // 9999.9 s: the widest time a player will see
    run.hasBest = true;
    run.newBest = newBest;
    run.bestSteps = 599994;
    run.note = note;
    return run;
}

TEST_F(HudLayoutTest, EveryLineInsideTheWindowAndNoTwoOverlap) {
    const RunCase runs[] = {
        {"running", makeRun(false, false, false, false, "")},
        {"won", makeRun(true, false, false, true, "Not a record: the track was left")},
        {"lost", makeRun(false, true, false, false, "The crate fell into the lake")},
        {"paused", makeRun(false, false, true, false, "")},
    };
    for (const WindowCase& w : kWindows) {
        for (const RunCase& r : runs) {
            SCOPED_TRACE(testing::Message() << w.width << " x " << w.height << ", " << r.name);
            renderSettings.windowWidth = w.width;
            renderSettings.windowHeight = w.height;
            renderSettings.showHelp = true;
            renderSettings.showFrameTime = true;
            deltaTime = 1.0f / 3.0f;  // "FPS: 3.00", "Frametime: 0.333": a slow machine's widest
            // The longest function-key line, shown for a few seconds over everything.
            setStatusMessage("Bloom (requries HDR) enabled: 0");
            statusMessageTime = 1.0f;
            tickStatusMessage(0.0f);
            boxes.clear();
            renderHudFor(r.run);

            const bool card = r.run.gameWon || r.run.gameOver || r.run.paused;
            ASSERT_EQ(boxes.size(), card ? 9u + (r.run.note.empty() ? 0u : 1u) : 11u);
            const float width = static_cast<float>(w.width);
            const float height = static_cast<float>(w.height);
            for (const Box& b : boxes) {
                EXPECT_TRUE(b.left >= 0.0f && b.right <= width && b.bottom >= 0.0f && b.top <= height)
                    << '"' << b.text << "\" at " << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top;
            }
            for (size_t i = 0; i < boxes.size(); ++i) {
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    EXPECT_FALSE(overlap(boxes[i], boxes[j])) << '"' << boxes[i].text << "\" and \"" << boxes[j].text << '"';
                }
            }
        }
    }
}

}  // namespace
}  // namespace quarn
