// The overlay's lines measured with the real font: at every window size a player may use,
// from 640 x 360 to 3840 x 2160 and odd shapes between, every line (with its outline) stays
// inside the window and no two lines overlap, whatever the run shows.
// Its own executable: the glyphs are loaded once per process and give every line its width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/player_settings.h"
#include "app/render_settings.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "app/track_menu.h"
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
            initTextRenderer(*textShader, static_cast<GLsizei>(renderSettings.windowWidth),
                             static_cast<GLsizei>(renderSettings.windowHeight), QUARN_TEST_FONT);
            testing::internal::GetCapturedStdout();
        }
        setHudTextSink([this](Shader*, const std::string& text, float x, float y, float scale, glm::vec3) {
            // A line drawn in parts of their own colours (a split's difference after the
            // time) goes on where the part before it ended: one line, one box.
            const Box part = lineBox(text, x, y, scale);
            if (!boxes.empty() && y == lastBaseline && std::abs(x - lastPenEnd) < 0.01f) {
                Box& line = boxes.back();
                line.text += text;
                line.right = part.right;
                line.bottom = std::min(line.bottom, part.bottom);
                line.top = std::max(line.top, part.top);
            } else {
                boxes.push_back(part);
            }
            lastBaseline = y;
            lastPenEnd = x + textWidth(text, scale);
        });
    }
    void TearDown() override {
        setHudTextSink(nullptr);
        renderSettings = RenderSettings();
        GlTest::TearDown();
    }

    std::vector<Box> boxes;
    float lastBaseline = -1.0f;  // window pixels: where the last part drawn was
    float lastPenEnd = -1.0f;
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
    size_t lines;  // drawn, the help, frame-rate and status lines included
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

// A record run's win, weighed against the best before it on a track of twelve gates, each
// split the widest a player will see; the pause card with the widest targets.
HudRun recordWin() {
    HudRun run = makeRun(true, false, false, true, "");
    run.recordWin = true;
    run.previousBest = 599999;
    run.splitDifferences.assign(12, -599994);
    run.medal = "Bronze";
    run.newMedal = true;
    run.sumOfBest = 599994;
    return run;
}
HudRun splitShown() {
    HudRun run = makeRun(false, false, false, false, "");
    run.split = -599994;
    return run;
}
// A practice run on the track with the longest name, its reason under the timer, the hero
// on the crate's edge, told which way the square lies.
HudRun practiceOnTheCrate() {
    HudRun run = makeRun(false, false, false, false, "");
    run.practice = true;
    run.practiceNote = "Off the track: not a record";
    run.track = "Track 4: Climb and Drop";
    run.offWinSpot = true;
    run.winSpotWay = "It is to your right";
    return run;
}
// A replay of the track with the longest name at its slowest speed, in each of its states;
// ended on a won card that holds its place among the best five and its medal.
HudRun replaying(trial::ViewerState state, bool won) {
    HudRun run = makeRun(won, false, false, false, "");
    run.track = "Track 4: Climb and Drop";
    run.replay = trial::ViewerSnapshot{state, "1/4x"};
    run.replayBack = true;
    if (won) {
        run.recordWin = true;
        run.medal = "Bronze";
        run.place = 3;
        run.sumOfBest = 599994;
    }
    return run;
}
HudRun recordWinInTheFive() {
    HudRun run = recordWin();
    run.place = 5;
    run.watchable = true;
    return run;
}
HudRun pausedWithTargets() {
    HudRun run = makeRun(false, false, true, false, "");
    run.targets = "Bronze 9999.9  Silver 9999.9  Gold 9999.9  Ace 9999.9";
    return run;
}

// The track list opened on a lost run's card with a best and a reason: five tracks, each
// line the widest a player will see.
TEST_F(HudLayoutTest, TheTrackListOverACardStaysInsideTheWindow) {
    HudRun run = makeRun(false, true, false, false, "Off the track: not a record");
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(testing::Message() << w.width << " x " << w.height);
        renderSettings.windowWidth = w.width;
        renderSettings.windowHeight = w.height;
        renderSettings.showHelp = false;
        renderSettings.showFrameTime = true;
        deltaTime = 1.0f / 3.0f;
        trackMenu.open = true;
        trackMenu.selected = 4;
        trackMenu.lines.assign(5, "5  Climb and Drop   best: 9999.9 s  Bronze   sum of best: 9999.9 s");
        trackMenu.table.assign(1, "Best five on track 5   B: watch best run   V: watch last run");
        trackMenu.table.resize(6, "5.  9999.9 s   2026-12-18   no medal");
        boxes.clear();
        renderHudFor(run);
        trackMenu = TrackMenu();

        // fps 2, timer, the chosen track's table (a heading, five wins two a line), the list's
        // keys, five tracks: the list takes the banner's place
        ASSERT_EQ(boxes.size(), 13u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            EXPECT_TRUE(b.left >= 0.0f && b.right <= w.width && b.bottom >= 0.0f && b.top <= w.height)
                << '"' << b.text << "\" at " << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top;
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << '"' << b.text << "\" and \"" << boxes[j].text << '"';
            }
        }
    }
}

TEST_F(HudLayoutTest, EveryLineInsideTheWindowAndNoTwoOverlap) {
    const RunCase runs[] = {
        {"running", makeRun(false, false, false, false, ""), 11},
        {"won", makeRun(true, false, false, true, "Not a record: the track was left"), 10},
        {"lost", makeRun(false, true, false, false, "The crate fell into the lake"), 10},
        {"paused", makeRun(false, false, true, false, ""), 9},
        // fps 2, status, timer, banner, time and its difference, best, splits, medal and sum, keys 2
        {"record win", recordWin(), 11},
        {"split under the timer", splitShown(), 11},
        {"paused, targets", pausedWithTargets(), 10},
        // fps 2, status, help 6, timer, best, the crate's hint and its way: the reason and the track wait
        {"practice on the crate", practiceOnTheCrate(), 13},
        // fps 2, status, timer, the viewer's line and its keys: the help, the best and the
        // track wait
        {"replay playing", replaying(trial::ViewerState::Playing, false), 6},
        {"replay paused", replaying(trial::ViewerState::Paused, false), 6},
        // fps 2, status, timer, banner, time, best, medal, place and sum, the viewer's 2
        {"replay ended on a win", replaying(trial::ViewerState::Ended, true), 10},
        // the record win's, the place with the medal and the sum, V on the keys' line
        {"record win in the best five", recordWinInTheFive(), 11},
    };
    for (const WindowCase& w : kWindows) {
        for (const RunCase& r : runs) {
            trackMenu = TrackMenu();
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

            ASSERT_EQ(boxes.size(), r.lines);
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

// The settings card at every window size, with the timer and the track's name above it and
// the status message below: scrolled to the top, to the middle and to the end, waiting for a
// key with the longest line it says, and with the widest values of every entry.
TEST_F(HudLayoutTest, TheSettingsCardStaysInsideTheWindowAndClearOfTheOtherLines) {
    PlayerSettings widest;
    const int longNames[kBindingCount] = {
        GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_PRINT_SCREEN, GLFW_KEY_SCROLL_LOCK,
        GLFW_KEY_KP_SUBTRACT,   GLFW_KEY_KP_MULTIPLY,  GLFW_KEY_KP_DECIMAL,   GLFW_KEY_CAPS_LOCK,
        GLFW_KEY_LEFT_SUPER,    GLFW_KEY_RIGHT_SUPER,  GLFW_KEY_RIGHT_SHIFT,  GLFW_KEY_PAGE_DOWN,
        GLFW_KEY_BACKSPACE,
    };
    for (int i = 0; i < kBindingCount; ++i) {
        widest.bindings.keys[static_cast<size_t>(i)] = longNames[i];
        widest.bindings.buttons[static_cast<size_t>(i)] = GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER;
    }
    widest.volumeAll = 100;
    widest.windowWidth = 16384;
    widest.windowHeight = 16384;
    struct CardCase {
        const char* name;
        size_t downs;
        bool waiting;
    };
    const CardCase cards[] = {
        {"top", 0, false},
        {"middle, waiting", 10, true},
        {"end", 20, false},
    };
    HudRun run = makeRun(false, false, true, false, "");
    run.track = "Track 4: Climb and Drop";
    for (const WindowCase& w : kWindows) {
        for (const CardCase& c : cards) {
            SCOPED_TRACE(testing::Message() << w.width << " x " << w.height << ", " << c.name);
            SettingsCard card;
            card.open(widest);
            for (size_t i = 0; i < c.downs; ++i) {
                card.pressDown();
            }
            if (c.waiting) {
                card.pressEnter();
            }
            run.settingsCard = card.snapshot();
            renderSettings.windowWidth = w.width;
            renderSettings.windowHeight = w.height;
            renderSettings.showFrameTime = true;
            deltaTime = 1.0f / 3.0f;
            // The card's longest line, on the status line.
            setStatusMessage("Press the new key or button for Go on after a result (BACKSPACE: keep the old one)");
            statusMessageTime = 1.0f;
            tickStatusMessage(0.0f);
            boxes.clear();
            renderHudFor(run);

            // fps 2, status, timer, track, title, keys, ten entries of two parts
            ASSERT_EQ(boxes.size(), 7u + 20u);
            const float width = static_cast<float>(w.width);
            const float height = static_cast<float>(w.height);
            for (size_t i = 0; i < boxes.size(); ++i) {
                const Box& b = boxes[i];
                EXPECT_TRUE(b.left >= 0.0f && b.right <= width && b.bottom >= 0.0f && b.top <= height)
                    << '"' << b.text << "\" at " << b.left << ".." << b.right << " x " << b.bottom << ".." << b.top;
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    EXPECT_FALSE(overlap(boxes[i], boxes[j])) << '"' << b.text << "\" and \"" << boxes[j].text << '"';
                }
            }
        }
    }
}

}  // namespace
}  // namespace quarn
