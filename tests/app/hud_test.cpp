// The overlay's layout, number formatting, banner and message countdown, recorded through
// the text sink (no drawing).
#include "app/hud.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/render_settings.h"
#include "app/shell.h"
#include "scene/input.h"
#include "trial/record_writer.h"

namespace quarn {
namespace {

struct TextCall {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.0f;
    glm::vec3 color{0.0f};
};

class HudTest : public testing::Test {
protected:
    void SetUp() override {
        renderSettings = RenderSettings();
        deltaTime = 1.0f / 64.0f;
        statusMessage.clear();
        statusMessageTime = 0.0f;
        tickStatusMessage(deltaTime);
        setHudTextSink([this](Shader*, const std::string& text, float x, float y, float scale, glm::vec3 color) {
            calls.push_back({text, x, y, scale, color});
        });
    }
    void TearDown() override { setHudTextSink(nullptr); }

    std::vector<TextCall> draw(bool gameWon = false, bool gameOver = false) {
        calls.clear();
        renderHudWith(gameWon, gameOver);
        return calls;
    }

    const TextCall* find(const std::vector<TextCall>& drawn, const std::string& prefix) {
        for (const TextCall& call : drawn) {
            if (call.text.compare(0, prefix.size(), prefix) == 0) {
                return &call;
            }
        }
        return nullptr;
    }

    std::vector<TextCall> calls;
};

TEST_F(HudTest, DefaultLayoutAt800x600ShowsOnlyRateAndTime) {
    const std::vector<TextCall> drawn = draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "FPS: 64.0");
    EXPECT_FLOAT_EQ(drawn[0].x, 80.0f);
    EXPECT_FLOAT_EQ(drawn[0].y, 540.0f);
    EXPECT_EQ(drawn[1].text, "Frametime: 0.015");
    EXPECT_NEAR(drawn[1].x, 266.67f, 0.005f);
    EXPECT_FLOAT_EQ(drawn[1].y, 540.0f);
    for (const TextCall& call : drawn) {
        EXPECT_FLOAT_EQ(call.scale, 0.6f);
        EXPECT_EQ(call.color, glm::vec3(0.9f, 0.5f, 0.5f));
    }

    renderSettings.showFrameTime = false;
    EXPECT_TRUE(draw().empty());
}

// Without a font loaded every line measures 0 px: lines sit at their anchors unshrunk.
TEST_F(HudTest, HelpBlockComesFirstSixLinesATenthApart) {
    renderSettings.showHelp = true;
    const std::vector<TextCall> drawn = draw();
    ASSERT_EQ(drawn.size(), 8u);
    const float expectedY[] = {480.0f, 420.0f, 360.0f, 300.0f, 240.0f, 180.0f};
    const std::string expectedText[] = {
        "Press UP or DOWN (arrow) keys to walk",
        "Press LEFT or RIGHT (arrow) keys to turn left or right",
        "Press SPACE key to jump",
        "Survive the dangerous trial and make it in time!",
        "R: go on   ENTER: new run   P: pause   M: sound   ESC: quit",
        "F12: picture quality (auto, low, medium, high)",
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(drawn[i].text, expectedText[i]);
        EXPECT_FLOAT_EQ(drawn[i].x, 80.0f);
        EXPECT_FLOAT_EQ(drawn[i].y, expectedY[i]);
        EXPECT_FLOAT_EQ(drawn[i].scale, 0.6f);
        EXPECT_EQ(drawn[i].color, glm::vec3(0.5f, 0.8f, 0.2f));
    }
}

// Every line that names a key names the key bound now: the help block and the cards' keys
// follow a rebinding (the arrows' "(arrow)" only while the arrows walk and turn).
TEST_F(HudTest, TheHelpAndTheCardsNameTheKeysBoundNow) {
    KeyBindings rebound = KeyBindings::defaults();
    rebound.keys[static_cast<size_t>(Binding::WalkForward)] = GLFW_KEY_W;
    rebound.keys[static_cast<size_t>(Binding::WalkBackward)] = GLFW_KEY_S;
    rebound.keys[static_cast<size_t>(Binding::Jump)] = GLFW_KEY_J;
    rebound.keys[static_cast<size_t>(Binding::ClearResult)] = GLFW_KEY_END;
    rebound.keys[static_cast<size_t>(Binding::NewRun)] = GLFW_KEY_KP_ENTER;
    rebound.keys[static_cast<size_t>(Binding::Pause)] = GLFW_KEY_PAUSE;
    rebound.keys[static_cast<size_t>(Binding::Quality)] = GLFW_KEY_Q;
    rebound.keys[static_cast<size_t>(Binding::NextTrack)] = GLFW_KEY_PAGE_DOWN;
    setKeyBindings(rebound);
    renderSettings.showHelp = true;
    const std::vector<TextCall> help = draw();
    HudRun paused;
    paused.paused = true;
    calls.clear();
    renderHudFor(paused);
    const std::vector<TextCall> pauseCard = calls;
    HudRun lost;
    lost.gameOver = true;
    calls.clear();
    renderHudFor(lost);
    const std::vector<TextCall> lossCard = calls;
    setKeyBindings(KeyBindings::defaults());

    ASSERT_GE(help.size(), 6u);
    EXPECT_EQ(help[0].text, "Press W or S keys to walk");
    EXPECT_EQ(help[1].text, "Press LEFT or RIGHT (arrow) keys to turn left or right");
    EXPECT_EQ(help[2].text, "Press J key to jump");
    EXPECT_EQ(help[4].text, "END: go on   KP ENTER: new run   PAUSE: pause   M: sound   ESC: quit");
    EXPECT_EQ(help[5].text, "Q: picture quality (auto, low, medium, high)");
    ASSERT_NE(find(pauseCard, "PAUSE: go on"), nullptr);
    EXPECT_EQ(find(pauseCard, "PAUSE: go on")->text, "PAUSE: go on   O: settings");
    EXPECT_NE(find(pauseCard, "PAGE DOWN: next track   TAB: tracks"), nullptr);
    EXPECT_NE(find(lossCard, "KP ENTER: new run   END: go on   ESC: quit"), nullptr);
}

// The overlay's sizes are laid out for a 600-pixel-high window; other windows scale them by
// their height, or by their width when narrower than 4 : 3.
struct ScaleCase {
    uint32_t width, height;
    float factor;
};
const ScaleCase kScaleCases[] = {
    {800, 600, 1.0f}, {1920, 1080, 1.8f}, {1100, 500, 500.0f / 600.0f}, {640, 360, 0.6f},
    {3840, 2160, 3.6f}, {600, 900, 0.75f},  // tall and narrow: the width decides
};

TEST_F(HudTest, TextScalesWithTheWindow) {
    renderSettings.showHelp = true;
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        renderSettings.windowWidth = c.width;
        renderSettings.windowHeight = c.height;
        setStatusMessage("HDR enabled: 0");
        statusMessageTime = 1.0f;
        tickStatusMessage(0.0f);
        const std::vector<TextCall> drawn = draw();
        ASSERT_EQ(drawn.size(), 9u);
        EXPECT_FLOAT_EQ(drawn[0].x, static_cast<float>(c.width) / 10.0f);
        EXPECT_FLOAT_EQ(drawn[0].y, static_cast<float>(c.height) * 0.8f);
        EXPECT_FLOAT_EQ(drawn[0].scale, 0.6f * c.factor);
        EXPECT_FLOAT_EQ(drawn[6].scale, 0.6f * c.factor);  // the frame rate
        EXPECT_FLOAT_EQ(drawn[8].scale, 0.4f * c.factor);  // the status message
    }
}

struct FormatCase {
    float value;
    std::size_t length;
    const char* text;
};
const FormatCase kFormatCases[] = {
    {62.5f, 4, "62.5"},
    {144.93f, 4, "144."},
    {1234.0f, 4, "1234"},        // no decimal point left
    {9.87f, 4, "9.87"},          // two decimals below ten
    {12345.6f, 4, "1234"},       // cut, not rounded
    {1.0f / 60.0f, 5, "0.016"},  // frame time: truncated, not rounded to 0.017
    {0.25f, 5, "0.250"},
};

TEST_F(HudTest, NumbersAreFixedNotationCutToAPrefix) {
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(fixedPrefix(c.value, c.length), c.text) << c.value;
    }
    deltaTime = 1.0f / 60.0f;
    const std::vector<TextCall> drawn = draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].text, "Frametime: 0.016");
}

struct BannerCase {
    bool gameWon;
    bool gameOver;
    const char* banner;  // null: none
};
const BannerCase kBannerCases[] = {
    {false, false, nullptr},
    {false, true, "GAME OVER!"},
    {true, false, "YOU WON!"},
    {true, true, "YOU WON!"},  // a win outranks a loss
};

TEST_F(HudTest, BannerDrawnLastAndAWinOutranksALoss) {
    for (const BannerCase& c : kBannerCases) {
        SCOPED_TRACE(testing::Message() << c.gameWon << c.gameOver);
        const std::vector<TextCall> drawn = draw(c.gameWon, c.gameOver);
        if (c.banner == nullptr) {
            EXPECT_EQ(drawn.size(), 2u);
            continue;
        }
        // The banner centred (a line of no width: at the middle), then the keys and the tracks' keys.
        ASSERT_EQ(drawn.size(), 5u);
        EXPECT_EQ(drawn[2].text, c.banner);
        EXPECT_FLOAT_EQ(drawn[2].x, 400.0f);
        EXPECT_NEAR(drawn[2].y, 384.0f, 1e-3f);
        EXPECT_FLOAT_EQ(drawn[2].scale, 0.9f);
        EXPECT_EQ(drawn[2].color, glm::vec3(1.0f, 0.1f, 0.1f));
        EXPECT_EQ(drawn[3].text, "ENTER: new run   R: go on   ESC: quit");
        EXPECT_LT(drawn[3].y, drawn[2].y);
        EXPECT_EQ(drawn[4].text, "N: next track   TAB: tracks");
    }
}

TEST_F(HudTest, RenderHudWithoutASceneDrawsNoBanner) {
    calls.clear();
    renderHud();
    EXPECT_EQ(calls.size(), 2u);
}

// Tenths cut from steps / 60 exactly: 1,500 steps are 25.0 s, one step less 24.9 s.
TEST_F(HudTest, RunTimerAtTheTopRightCutToTenthsWithTheBestUnderIt) {
    const struct {
        uint32_t steps;
        const char* text;
    } cases[] = {{0, "Time: 0.0"},     {5, "Time: 0.0"},     {6, "Time: 0.1"},       {743, "Time: 12.3"},
                 {1499, "Time: 24.9"}, {1500, "Time: 25.0"}, {3599, "Time: 59.9"}, {45252, "Time: 754.2"}};
    renderSettings.showFrameTime = false;  // the timer is not a frame-rate line
    for (const auto& c : cases) {
        HudRun run;
        run.timed = true;
        run.runSteps = c.steps;
        calls.clear();
        renderHudFor(run);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_FLOAT_EQ(calls[0].x, 780.0f);  // its right end a fortieth of the width in
        EXPECT_FLOAT_EQ(calls[0].y, 540.0f);

        run.hasBest = true;
        run.bestSteps = 2475;  // 41.25 s
        calls.clear();
        renderHudFor(run);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].text, "Best: 41.2");
        EXPECT_LT(calls[1].y, calls[0].y);

        // The track's name and number under both, right-aligned with them.
        run.track = "Track 2: Long Traverse";
        calls.clear();
        renderHudFor(run);
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[2].text, "Track 2: Long Traverse");
        EXPECT_FLOAT_EQ(calls[2].x, 780.0f);
        EXPECT_LT(calls[2].y, calls[1].y);
    }
}

// A run that can set no record any more: the timer greyed with "practice" beside it, and why
// under the best.
TEST_F(HudTest, APracticeRunGreysTheTimerAndSaysWhy) {
    renderSettings.showFrameTime = false;
    HudRun run;
    run.timed = true;
    run.runSteps = 743;
    run.hasBest = true;
    run.bestSteps = 2475;
    calls.clear();
    renderHudFor(run);
    ASSERT_EQ(calls.size(), 2u);
    const glm::vec3 recordColour = calls[0].color;
    run.practice = true;
    run.practiceNote = "Not a record: the run was lost";
    calls.clear();
    renderHudFor(run);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "Time: 12.3  practice");
    EXPECT_NE(calls[0].color, recordColour);
    EXPECT_NEAR(calls[0].color.r, calls[0].color.g, 1e-6f);  // grey
    EXPECT_NEAR(calls[0].color.g, calls[0].color.b, 1e-6f);
    EXPECT_EQ(calls[1].text, "Best: 41.2");
    EXPECT_EQ(calls[2].text, "Not a record: the run was lost");
    EXPECT_LT(calls[2].y, calls[1].y);
}

// On the crate but off its winning spot: one centred line, gone once a card stands. It
// stands above the middle, clear of the crate that the chase camera shows under the hero
// at the bottom of the picture; under the last help line while the help stands.
TEST_F(HudTest, OffTheWinSpotTheOverlaySaysWhereToStand) {
    renderSettings.showFrameTime = false;
    renderSettings.showHelp = false;
    HudRun run;
    run.offWinSpot = true;
    calls.clear();
    renderHudFor(run);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Stand on the green square to finish");
    EXPECT_GT(calls[0].y, 600.0f * 0.5f);
    renderSettings.showHelp = true;
    calls.clear();
    renderHudFor(run);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text, "Stand on the green square to finish");
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_GT(calls[i].y, calls.back().y) << calls[i].text;
    }
    // Where the square lies from the hero: a line under the hint, in both places.
    run.winSpotWay = "It is behind you";
    for (const bool help : {false, true}) {
        renderSettings.showHelp = help;
        calls.clear();
        renderHudFor(run);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2].text, "Stand on the green square to finish");
        EXPECT_EQ(calls.back().text, "It is behind you");
        EXPECT_LT(calls.back().y, calls[calls.size() - 2].y);
    }
    renderSettings.showHelp = false;
    run.gameWon = true;
    calls.clear();
    renderHudFor(run);
    for (const TextCall& call : calls) {
        EXPECT_NE(call.text, "Stand on the green square to finish");
        EXPECT_NE(call.text, "It is behind you");
    }
}

// The card under the banner: time, best (with "New best!" on the win that set it), the
// reason, the keys. A pause outranks the result and has its own key line.
struct CardCase {
    bool gameWon;
    bool gameOver;
    bool paused;
    bool hasBest;
    bool newBest;
    std::string note;
    std::vector<std::string> lines;  // after the frame-rate lines and the timer
};

TEST_F(HudTest, TheCardTellsTimeBestReasonAndKeys) {
    const std::string result = "ENTER: new run   R: go on   ESC: quit";
    const std::string tracks = "N: next track   TAB: tracks";
    const CardCase cases[] = {
        {false, false, true, false, false, "", {"PAUSED", "Time: 19.7 s", "P: go on   O: settings", tracks}},
        {true, false, true, true, true, "", {"PAUSED", "Time: 19.7 s", "Best: 19.7 s", "P: go on   O: settings", tracks}},
        {false, true, true, true, false, "Out", {"PAUSED", "Time: 19.7 s", "Best: 19.7 s", "P: go on   O: settings", tracks}},
        {true, false, false, true, true, "", {"YOU WON!", "Time: 19.7 s", "Best: 19.7 s   New best!", result, tracks}},
        {true, false, false, true, false, "Not a record: the track was left",
         {"YOU WON!", "Time: 19.7 s", "Best: 19.7 s", "Not a record: the track was left", result, tracks}},
        {false, true, false, false, false, "", {"GAME OVER!", "Time: 19.7 s", result, tracks}},
        {false, true, false, true, false, "The crate fell into the lake",
         {"GAME OVER!", "Time: 19.7 s", "Best: 19.7 s", "The crate fell into the lake", result, tracks}},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.lines.front() + " " + c.note);
        HudRun run;
        run.gameWon = c.gameWon;
        run.gameOver = c.gameOver;
        run.paused = c.paused;
        run.timed = true;
        run.runSteps = 1185;  // 19.75 s
        run.hasBest = c.hasBest;
        run.newBest = c.newBest;
        run.bestSteps = 1185;
        run.note = c.note;
        renderSettings.showHelp = true;  // hidden while the card shows
        calls.clear();
        renderHudFor(run);
        ASSERT_EQ(calls.size(), 3u + c.lines.size());
        EXPECT_EQ(calls[2].text, "Time: 19.7");
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const TextCall& line = calls[3 + i];
            EXPECT_EQ(line.text, c.lines[i]);
            EXPECT_FLOAT_EQ(line.x, 400.0f);
            if (i > 0) {
                EXPECT_LT(line.y, calls[2 + i].y) << line.text;
            }
        }
    }
}

// A record run's win whose best is written off the game's thread: the card, read from the run
// as the overlay reads it, says "New best!" once the write is done, and that it could not be
// saved when the write failed (a folder where the data folder's lock file goes).
TEST_F(HudTest, TheCardSaysWhenTheNewBestCouldNotBeSaved) {
    renderSettings.showFrameTime = false;
    const struct {
        bool lockBlocked;
        const char* line;
    } cases[] = {{false, "Best: 0.2 s   New best!"}, {true, "Best: 0.2 s   New best! It could not be saved"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        char pattern[] = "/tmp/quarn_card_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        if (c.lockBlocked) {
            std::filesystem::create_directories(folder + "/.lock");
        }
        trial::RecordWriter writer;
        trial::Run level;
        trial::CheckpointGate gate;
        gate.centre = glm::vec3(0.0f, 0.0f, -5.0f);
        gate.halfWidth = 3.0f;
        gate.bottom = -1.0f;
        gate.top = 5.0f;
        level.setCheckpoints(trial::Checkpoints({gate}));
        trial::CorridorTable way;
        way.centreline = {glm::vec2(0.0f, 10.0f), glm::vec2(0.0f, -100.0f)};
        way.halfWidth = 3.0f;
        way.margin = 1.0f;
        level.setCorridor(trial::Corridor(way));
        trial::BestTime best(folder + "/best_time", 0x00c0ffee12345678ull, std::string(), true);
        trial::SegmentBests segments(folder + "/best_time.segments", 0x00c0ffee12345678ull, 2, true);
        best.writeWith(&writer);
        segments.writeWith(&writer);
        level.useRecords(std::move(best), std::move(segments));
        level.pressNewRun();
        // Twelve steps of half a metre through the gate at z = -5, the last into the finish.
        testing::internal::CaptureStderr();
        for (int step = 1; step <= 12; ++step) {
            level.beginStep();
            level.move(true, glm::vec3(0.0f, 0.0f, -0.5f * (step - 1)), glm::vec3(0.0f, 0.0f, -0.5f * step));
            if (step == 12) {
                level.reachFinish();
            }
            level.endStep(nullptr);
        }
        ASSERT_TRUE(level.newBest());
        ASSERT_TRUE(writer.finish(std::chrono::seconds(10)));
        testing::internal::GetCapturedStderr();
        level.takeWriteOutcomes();

        HudRun run;
        static_cast<trial::RunSnapshot&>(run) = level.snapshot();
        run.timed = true;
        calls.clear();
        renderHudFor(run);
        const TextCall* line = find(calls, "Best: ");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, c.line);
        std::filesystem::remove_all(folder);
    }
}

// A gate's difference stands under the timer, in the best's place, while it is shown: the
// sign and the tenths cut from the exact steps, green ahead, red behind, and a tie (under a
// tenth either way: "+0.0", "-0.0") neither; the card hides it.
TEST_F(HudTest, ASplitShowsUnderTheTimerGreenAheadRedBehind) {
    renderSettings.showFrameTime = false;
    const struct {
        int32_t steps;
        const char* text;
        int colour;  // -1 green, +1 red, 0 neither
    } cases[] = {{-24, "-0.4", -1}, {-6, "-0.1", -1}, {-5, "-0.0", 0}, {0, "0.0", 0},
                 {1, "+0.0", 0},    {5, "+0.0", 0},   {6, "+0.1", 1},  {72, "+1.2", 1}, {-3601, "-60.0", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HudRun run;
        run.timed = true;
        run.runSteps = 743;
        run.hasBest = true;
        run.bestSteps = 2475;
        run.split = c.steps;
        calls.clear();
        renderHudFor(run);
        ASSERT_EQ(calls.size(), 2u);  // in the best's place
        EXPECT_EQ(calls[1].text, c.text);
        EXPECT_LT(calls[1].y, calls[0].y);
        EXPECT_FLOAT_EQ(calls[1].x, 780.0f);
        const glm::vec3 colour = calls[1].color;
        if (c.colour < 0) {
            EXPECT_GT(colour.g, colour.r + 0.3f);
        } else if (c.colour > 0) {
            EXPECT_GT(colour.r, colour.g + 0.3f);
        } else {
            EXPECT_NEAR(colour.r, colour.g, 0.01f);
        }
        run.gameWon = true;
        calls.clear();
        renderHudFor(run);
        EXPECT_EQ(find(calls, c.text), nullptr);
    }
}

// A record run's win weighs the time against the best before it, gives each gate's split,
// the medal (a better one than before said as new) and the sum of best; the pause card gives
// the targets.
TEST_F(HudTest, ARecordWinsCardTellsDifferenceSplitsMedalAndSumOfBest) {
    renderSettings.showFrameTime = false;
    HudRun run;
    run.gameWon = true;
    run.timed = true;
    run.runSteps = 1404;  // 23.4 s
    run.hasBest = true;
    run.newBest = true;
    run.bestSteps = 1404;
    run.recordWin = true;
    run.previousBest = 1476;  // 24.6 s
    run.splitDifferences = {-24, std::nullopt, 72};
    run.medal = "Gold";
    run.newMedal = true;
    run.sumOfBest = 1374;
    run.targets = "Bronze 60.0  Silver 50.0  Gold 40.0  Ace 35.0";
    calls.clear();
    renderHudFor(run);
    std::vector<std::string> texts;
    for (const TextCall& call : calls) {
        texts.push_back(call.text);
    }
    const std::vector<std::string> expected = {
        "Time: 23.4",  "YOU WON!", "Time: 23.4 s   ", "-1.2", "Best: 23.4 s   New best!", "Splits", "  -0.4", "  +1.2",
        "Gold medal   New medal!", "   Sum of best: 22.9 s", "ENTER: new run   R: go on   ESC: quit",
        "N: next track   TAB: tracks"};
    EXPECT_EQ(texts, expected);
    // The difference goes on the time's line, after it; a line per row below.
    const TextCall* difference = find(calls, "-1.2");
    ASSERT_NE(difference, nullptr);
    EXPECT_FLOAT_EQ(difference->y, calls[2].y);
    EXPECT_GE(difference->x, calls[2].x);  // no font here: every width is 0
    EXPECT_GT(difference->color.g, difference->color.r);
    for (size_t i = 5; i + 1 < calls.size(); ++i) {
        if (calls[i + 1].y != calls[i].y) {
            EXPECT_LT(calls[i + 1].y, calls[i].y) << calls[i + 1].text;
        }
    }
    // No previous best (the first record): no difference; no new medal: not said.
    run.previousBest = 0;
    run.newMedal = false;
    calls.clear();
    renderHudFor(run);
    EXPECT_NE(find(calls, "Time: 23.4 s"), nullptr);
    EXPECT_EQ(find(calls, "-1.2"), nullptr);
    EXPECT_NE(find(calls, "Gold medal"), nullptr);
    EXPECT_EQ(find(calls, "Gold medal")->text, "Gold medal");
    // A win that was no record run's: none of it.
    run.recordWin = false;
    calls.clear();
    renderHudFor(run);
    EXPECT_EQ(find(calls, "Splits"), nullptr);
    EXPECT_EQ(find(calls, "Gold"), nullptr);
    EXPECT_EQ(find(calls, "Sum of best"), nullptr);
    // The pause card: the targets.
    run.gameWon = false;
    run.paused = true;
    calls.clear();
    renderHudFor(run);
    EXPECT_NE(find(calls, run.targets), nullptr);
}

// How often the frame loop draws the overlay in each configuration of wireframe, HDR, bloom.
struct OverlayConfig {
    const char* name;
    int drawsPerFrame;
};
const OverlayConfig kOverlayConfigs[] = {
    {"wireframe", 1},
    {"hdr+bloom", 1},
    {"hdr, no bloom", 2},
    {"no hdr", 1},
};

TEST_F(HudTest, StatusMessageLastsThreeSecondsOfFrameTimeInEveryConfiguration) {
    renderSettings.showFrameTime = false;
    const float frame = 0.25f;  // exact in binary: twelve frames make three seconds
    for (const OverlayConfig& config : kOverlayConfigs) {
        SCOPED_TRACE(config.name);
        setStatusMessage("HDR enabled: 0");
        statusMessageTime = 3.0f;
        int framesShown = 0;
        for (int f = 0; f < 20; ++f) {
            tickStatusMessage(frame);
            int shownThisFrame = 0;
            for (int d = 0; d < config.drawsPerFrame; ++d) {
                for (const TextCall& call : draw()) {
                    ASSERT_EQ(call.text, "HDR enabled: 0");
                    EXPECT_FLOAT_EQ(call.x, 80.0f);
                    EXPECT_FLOAT_EQ(call.y, 60.0f);
                    EXPECT_FLOAT_EQ(call.scale, 0.4f);
                    EXPECT_EQ(call.color, glm::vec3(0.7f, 0.5f, 0.8f));
                    ++shownThisFrame;
                }
            }
            EXPECT_TRUE(shownThisFrame == 0 || shownThisFrame == config.drawsPerFrame);
            if (shownThisFrame > 0) {
                EXPECT_EQ(framesShown, f) << "shown again after vanishing";
                ++framesShown;
            }
        }
        // Drawn in the frame whose time runs out, gone from the next one on.
        EXPECT_EQ(framesShown, 12);
        EXPECT_EQ(statusMessageTime, 0.0f);
        EXPECT_EQ(statusMessage, "HDR enabled: 0");
    }
}

TEST_F(HudTest, ANewMessageReplacesTheOldAndRestartsTheThreeSeconds) {
    renderSettings.showFrameTime = false;
    setStatusMessage("HDR enabled: 0");
    statusMessageTime = 3.0f;
    for (int f = 0; f < 10; ++f) {
        tickStatusMessage(0.25f);
    }
    setStatusMessage("Bloom (requries HDR) enabled: 0");
    statusMessageTime = 3.0f;
    int framesShown = 0;
    for (int f = 0; f < 20; ++f) {
        tickStatusMessage(0.25f);
        const std::vector<TextCall> drawn = draw();
        if (!drawn.empty()) {
            EXPECT_EQ(drawn[0].text, "Bloom (requries HDR) enabled: 0");
            ++framesShown;
        }
    }
    EXPECT_EQ(framesShown, 12);
}

// The replay viewer's two lines say "Replay", the speed and the run's clock, then what its keys
// do in its state; ENTER only where there is a level to go back to.
TEST_F(HudTest, TheReplayViewerSaysItsSpeedClockAndKeys) {
    struct ViewerCase {
        trial::ViewerState state;
        bool back;
        const char* keys;
    };
    const ViewerCase cases[] = {
        {trial::ViewerState::Playing, true, "P: pause   LEFT / RIGHT: speed   ENTER: back   ESC: quit"},
        {trial::ViewerState::Playing, false, "P: pause   LEFT / RIGHT: speed   ESC: quit"},
        {trial::ViewerState::Paused, true, "Paused   O: one step   P: play   LEFT / RIGHT: speed   ENTER: back"},
        {trial::ViewerState::Ended, true, "The run has ended   ENTER: back   ESC: quit"},
        {trial::ViewerState::Ended, false, "The run has ended   ESC: quit"},
    };
    for (const ViewerCase& c : cases) {
        HudRun run;
        run.timed = true;
        run.runSteps = 1500;
        run.hasBest = true;
        run.bestSteps = 1400;
        run.track = "Track 1: Snow Ridge";
        run.replay = trial::ViewerSnapshot{c.state, "1/4x"};
        run.replayBack = c.back;
        calls.clear();
        renderHudFor(run);
        EXPECT_NE(find(calls, "Replay   1/4x   25.0 s"), nullptr) << c.keys;
        EXPECT_NE(find(calls, c.keys), nullptr) << c.keys;
        // The help lines, the best and the track wait for the player's own run.
        EXPECT_EQ(find(calls, "Best:"), nullptr);
        EXPECT_EQ(find(calls, "Track 1"), nullptr);
        EXPECT_EQ(find(calls, "Press UP"), nullptr);
    }
}

// A win card names its place among the best five and offers to watch the run; a replay's card
// offers neither key line.
TEST_F(HudTest, AWinCardSaysItsPlaceAndOffersToWatchTheRun) {
    HudRun run;
    run.timed = true;
    run.gameWon = true;
    run.recordWin = true;
    run.runSteps = 1500;
    run.medal = "Gold";
    run.place = 3;
    run.watchable = true;
    calls.clear();
    renderHudFor(run);
    EXPECT_NE(find(calls, "   3rd of your best five"), nullptr);  // after the medal, on its line
    EXPECT_NE(find(calls, "N: next track   TAB: tracks   V: watch this run"), nullptr);
    run.replay = trial::ViewerSnapshot{trial::ViewerState::Ended, "1x"};
    calls.clear();
    renderHudFor(run);
    EXPECT_EQ(find(calls, "N: next track"), nullptr);
    EXPECT_EQ(find(calls, "ENTER: new run"), nullptr);
}

}  // namespace
}  // namespace quarn
