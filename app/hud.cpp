#include "app/hud.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/render_settings.h"
#include "app/replay.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "app/track_menu.h"
#include "gfx/text_renderer.h"
#include "scene/input.h"
#include "scene/scene.h"
#include "trial/best_five.h"
#include "trial/run_clock.h"

namespace quarn {

namespace {

const glm::vec3 kHelpColor(0.5f, 0.8f, 0.2f);
const glm::vec3 kFrameTimeColor(0.9f, 0.5f, 0.5f);
const glm::vec3 kStatusColor(0.7f, 0.5f, 0.8f);
const glm::vec3 kBannerColor(1.0f, 0.1f, 0.1f);
const glm::vec3 kTimerColor(0.95f, 0.85f, 0.4f);
// The timer of a run that can set no record: greyed, so it reads as not counting.
const glm::vec3 kPracticeColor(0.6f, 0.6f, 0.6f);
const glm::vec3 kNewBestColor(1.0f, 0.8f, 0.2f);
const glm::vec3 kNoteColor(0.95f, 0.95f, 0.95f);
const glm::vec3 kWinHintColor(0.45f, 0.95f, 0.45f);  // the win spot's green
// The corridor's warning: the banner's red turned towards orange, a warning and not yet a loss.
const glm::vec3 kWarningColor(1.0f, 0.4f, 0.1f);
// A split ahead of the best in green, behind it in red, as time trials have always shown them.
const glm::vec3 kAheadColor(0.3f, 0.95f, 0.3f);
const glm::vec3 kBehindColor(1.0f, 0.3f, 0.25f);

// The font is rasterised at 48 px: in a 600-pixel-high window 0.6 gives about 29 px lines,
// 0.4 about 19 px. Every scale grows and shrinks with the window (textScale).
constexpr float kLineScale = 0.6f;
constexpr float kStatusScale = 0.4f;
// The result's banner is the one thing to read at a glance: about 43 px at 600 px high.
constexpr float kBannerScale = 0.9f;
// The card's keys, the reason and the best under the timer: small, like the status line.
constexpr float kCardSmallScale = 0.45f;

// The layout is drawn for 800 x 600; a window of another size scales it by its height,
// unless it is narrower than 4 : 3, where the width decides so that lines still fit.
constexpr float kDesignWidth = 800.0f;   // pixels
constexpr float kDesignHeight = 600.0f;  // pixels

// The card's lines stand this far apart, in window heights: about 43 px at 600 px high,
// room for a 29 px line with its descenders.
constexpr float kCardLineGap = 0.072f;
// The banner's baseline, in window heights from the bottom: the card's block of up to
// six lines then ends above the status message at a tenth of the height.
constexpr float kBannerHeight = 0.64f;
// The baseline of the line that points the hero on the crate at the green square, in window
// heights from the bottom, when no help lines stand.
constexpr float kWinHintHeight = 0.6f;
// The replay's line, in window heights from the bottom: under the frame-rate line's height.
constexpr float kReplayLineHeight = 0.82f;
// The track list, from under the timer's column (the time and the track's name) down in
// steps of the gap, window heights: its table's four lines, its keys and five tracks end
// above the status message at a tenth of the height.
constexpr float kListTopHeight = 0.76f;
constexpr float kListLineGap = 0.06f;
// A line never comes closer to the window's edge than this, in window widths.
constexpr float kEdgeMargin = 0.025f;

// "FPS: 62.5", "FPS: 144.", "FPS: 1234": four characters whatever the magnitude.
constexpr std::size_t kFpsChars = 4;
// "Frametime: 0.016": milliseconds are enough.
constexpr std::size_t kFrameTimeChars = 5;

// The name of the key bound to the action now.
std::string boundKey(Binding binding) {
    return keyName(keyBindings().key(binding));
}

// The help block, naming the keys bound now ("(arrow)" while the arrows walk and turn).
std::vector<std::string> helpLines() {
    const KeyBindings& keys = keyBindings();
    const bool arrowsWalk = keys.key(Binding::WalkForward) == GLFW_KEY_UP && keys.key(Binding::WalkBackward) == GLFW_KEY_DOWN;
    const bool arrowsTurn = keys.key(Binding::TurnLeft) == GLFW_KEY_LEFT && keys.key(Binding::TurnRight) == GLFW_KEY_RIGHT;
    return {
        "Press " + boundKey(Binding::WalkForward) + " or " + boundKey(Binding::WalkBackward) +
            (arrowsWalk ? " (arrow)" : "") + " keys to walk",
        "Press " + boundKey(Binding::TurnLeft) + " or " + boundKey(Binding::TurnRight) +
            (arrowsTurn ? " (arrow)" : "") + " keys to turn left or right",
        "Press " + boundKey(Binding::Jump) + " key to jump",
        "Survive the dangerous trial and make it in time!",
        boundKey(Binding::ClearResult) + ": go on   " + boundKey(Binding::NewRun) + ": new run   " +
            boundKey(Binding::Pause) + ": pause   " + boundKey(Binding::Mute) + ": sound   ESC: quit",
        boundKey(Binding::Quality) + ": picture quality (auto, low, medium, high)",
    };
}

// Which cards show a key line.
constexpr unsigned kOnResult = 1u;
constexpr unsigned kOnPause = 2u;

// The keys at the foot of the result and pause cards, one line each, in this order.
struct CardKeyLine {
    std::string text;
    unsigned cards;  // kOnResult, kOnPause or both
};
std::vector<CardKeyLine> cardKeyLines() {
    return {
        {boundKey(Binding::NewRun) + ": new run   " + boundKey(Binding::ClearResult) + ": go on   ESC: quit", kOnResult},
        {boundKey(Binding::Pause) + ": go on   O: settings", kOnPause},
        {boundKey(Binding::NextTrack) + ": next track   " + boundKey(Binding::TrackList) + ": tracks",
         kOnResult | kOnPause},
    };
}

// The settings card: its title and keys at the top and a window of its entries, scrolled to
// keep the chosen one in view; its last refusal or change is the status message below them.
// Entries shown at once: the last stands above the status message even at 360 px high.
constexpr size_t kSettingsRows = 10;
// In window heights: the title's baseline under the frame-rate line, the timer and the
// track's name; the keys' line, the first entry's, the gap between entries (a line of the
// card's small size with its outline, 31 px at 600 px high).
constexpr float kSettingsTitleHeight = 0.79f;
constexpr float kSettingsKeysHeight = 0.73f;
constexpr float kSettingsFirstRow = 0.665f;
constexpr float kSettingsRowGap = 0.052f;
// The entry's name and value columns, in window widths.
constexpr float kSettingsNameColumn = 0.16f;
constexpr float kSettingsValueColumn = 0.56f;

HudTextSink textSink;

// Decided once per frame by tickStatusMessage, so that a second overlay pass in the same
// frame shows the same thing as the first.
bool statusMessageVisible = false;

// The window's size now, pixels.
glm::vec2 windowSize() {
    return {static_cast<float>(renderSettings.windowWidth), static_cast<float>(renderSettings.windowHeight)};
}

// The factor on the sizes of the 800 x 600 layout for this window.
float textScale(glm::vec2 size) {
    return std::min(size.y / kDesignHeight, size.x / kDesignWidth);
}

void drawLine(const std::string& text, float x, float y, float scale, glm::vec3 color) {
    if (textSink) {
        textSink(textShader.get(), text, x, y, scale, color);
    } else {
        queueText(text, x, y, scale, color);
    }
}

// scale, made smaller if text would be wider than room (pixels) at it.
float fitted(const std::string& text, float scale, float room) {
    const float width = textWidth(text, scale);
    return width > room ? scale * room / width : scale;
}

// A line whose left end is at x, shrunk if it would cross the right margin.
void drawLeft(const std::string& text, float x, float y, float scale, glm::vec3 color) {
    const glm::vec2 size = windowSize();
    drawLine(text, x, y, fitted(text, scale, size.x * (1.0f - kEdgeMargin) - x), color);
}

// A line centred across the window, shrunk to stay inside the margins.
void drawCentred(const std::string& text, float y, float scale, glm::vec3 color) {
    const glm::vec2 size = windowSize();
    const float lineScale = fitted(text, scale, size.x * (1.0f - 2.0f * kEdgeMargin));
    drawLine(text, (size.x - textWidth(text, lineScale)) * 0.5f, y, lineScale, color);
}

// A line whose right end is at x.
void drawRight(const std::string& text, float x, float y, float scale, glm::vec3 color) {
    drawLine(text, x - textWidth(text, scale), y, scale, color);
}

// The same, shrunk to keep within room pixels left of x.
void drawRightWithin(const std::string& text, float x, float room, float y, float scale, glm::vec3 color) {
    drawRight(text, x, y, fitted(text, scale, room), color);
}

// A difference that shows as no time at all ("+0.0", under a tenth either way) is a tie:
// neither ahead nor behind, whatever the steps under it say.
glm::vec3 differenceColor(int32_t steps) {
    const int32_t tenth = static_cast<int32_t>(trial::kStepsPerSecond / 10);
    if (steps > -tenth && steps < tenth) {
        return kNoteColor;
    }
    return steps < 0 ? kAheadColor : kBehindColor;
}

// Parts of one centred line, each in its own colour, shrunk together to stay inside the margins.
void drawCentredParts(const std::vector<std::pair<std::string, glm::vec3>>& parts, float y, float scale) {
    std::string whole;
    for (const auto& part : parts) {
        whole += part.first;
    }
    const glm::vec2 size = windowSize();
    const float lineScale = fitted(whole, scale, size.x * (1.0f - 2.0f * kEdgeMargin));
    float x = (size.x - textWidth(whole, lineScale)) * 0.5f;
    for (const auto& part : parts) {
        drawLine(part.first, x, y, lineScale, part.second);
        x += textWidth(part.first, lineScale);
    }
}

// The track list over a card, in the card's place, banner and all: the chosen track's best
// five (two wins a line), the list's keys, then every track, the chosen one in the banner's
// colour. From under the timer's column down to above the status message.
void drawTrackList() {
    const glm::vec2 size = windowSize();
    const float scale = textScale(size);
    float y = size.y * kListTopHeight;
    const auto line = [&](const std::string& text, float lineScale, glm::vec3 color) {
        drawCentred(text, y, lineScale * scale, color);
        y -= size.y * kListLineGap;
    };
    for (size_t i = 0; i < trackMenu.table.size(); ++i) {
        // The heading alone, then the wins in pairs.
        const bool paired = i > 0 && i + 1 < trackMenu.table.size();
        line(paired ? trackMenu.table[i] + "      " + trackMenu.table[i + 1] : trackMenu.table[i], kStatusScale,
             kTimerColor);
        i += paired ? 1 : 0;
    }
    line("UP / DOWN: choose   ENTER: play   " + boundKey(Binding::TrackList) + ": close", kCardSmallScale, kHelpColor);
    for (size_t i = 0; i < trackMenu.lines.size(); ++i) {
        const bool chosen = i == trackMenu.selected;
        line(chosen ? "> " + trackMenu.lines[i] + " <" : trackMenu.lines[i], kCardSmallScale,
             chosen ? kBannerColor : kTimerColor);
    }
}

// The result or pause card: the banner centred, then the run's time, the best, the reason
// and the keys, one line each below it. Drawn instead of the help lines.
void drawCard(const HudRun& run, const char* banner, unsigned card) {
    if (trackMenu.open) {
        drawTrackList();
        return;
    }
    const glm::vec2 size = windowSize();
    const float scale = textScale(size);
    drawCentred(banner, size.y * kBannerHeight, kBannerScale * scale, kBannerColor);

    float y = size.y * kBannerHeight;
    const auto next = [&]() {
        y -= size.y * kCardLineGap;
        return y;
    };
    // The banner is larger than the lines: half a gap more below it.
    y -= size.y * kCardLineGap * 0.5f;
    // A record run's win is weighed against the best before it: the run's time with the
    // difference (a new best: to the best it beat), then the medal and the sum of best.
    const bool weighed = card == kOnResult && run.recordWin && run.previousBest > 0;
    if (run.timed && weighed) {
        const int32_t difference = static_cast<int32_t>(run.runSteps) - static_cast<int32_t>(run.previousBest);
        drawCentredParts({{"Time: " + tenthsText(run.runSteps) + " s   ", kTimerColor},
                          {differenceText(difference), differenceColor(difference)}},
                         next(), kLineScale * scale);
    } else if (run.timed) {
        drawCentred("Time: " + tenthsText(run.runSteps) + " s", next(), kLineScale * scale, kTimerColor);
    }
    if (run.hasBest) {
        const std::string best = "Best: " + tenthsText(run.bestSteps) + " s";
        const bool told = card == kOnResult && run.newBest;
        // The record is written off the game's thread: a write that failed is said here too.
        const std::string newBest = run.bestNotSaved ? "   New best! It could not be saved" : "   New best!";
        drawCentred(told ? best + newBest : best, next(), kLineScale * scale, kNewBestColor);
    }
    if (card == kOnResult && !run.note.empty()) {
        drawCentred(run.note, next(), kCardSmallScale * scale, kNoteColor);
    }
    if (card == kOnResult && run.recordWin) {
        // Gate by gate against the best before, where it had splits.
        std::vector<std::pair<std::string, glm::vec3>> splits = {{"Splits", kNoteColor}};
        for (const std::optional<int32_t>& difference : run.splitDifferences) {
            if (difference) {
                splits.emplace_back("  " + differenceText(*difference), differenceColor(*difference));
            }
        }
        if (splits.size() > 1) {
            drawCentredParts(splits, next(), kCardSmallScale * scale);
        }
        // The medal and the sum of best share a line: the card's six lines end above the
        // status message.
        std::vector<std::pair<std::string, glm::vec3>> standing;
        if (!run.medal.empty()) {
            standing.emplace_back(run.medal + " medal" + (run.newMedal ? "   New medal!" : ""), kNewBestColor);
        }
        if (run.place > 0) {
            standing.emplace_back((standing.empty() ? "" : "   ") + trial::placeText(run.place), kNewBestColor);
        }
        if (run.sumOfBest) {
            standing.emplace_back((standing.empty() ? "" : "   ") + std::string("Sum of best: ") +
                                      tenthsText(*run.sumOfBest) + " s",
                                  kNoteColor);
        }
        if (!standing.empty()) {
            drawCentredParts(standing, next(), kCardSmallScale * scale);
        }
    }
    if (card == kOnPause && !run.targets.empty()) {
        drawCentred(run.targets, next(), kCardSmallScale * scale, kNoteColor);
    }
    // A replay's card is the replayed run's: the viewer's own line says what the keys do.
    if (run.replay) {
        return;
    }
    for (const CardKeyLine& line : cardKeyLines()) {
        if ((line.cards & card) != 0u) {
            const bool offer = card == kOnResult && run.watchable && (line.cards & kOnPause) != 0u;
            drawCentred(offer ? std::string(line.text) + "   V: watch this run" : std::string(line.text), next(),
                        kCardSmallScale * scale, kHelpColor);
        }
    }
}

// The viewer over a replay, at the top of the window: "Replay", the speed and the run's
// clock, and under it what its keys do in its state.
void drawReplayOverlay(const HudRun& run) {
    const glm::vec2 size = windowSize();
    const float scale = textScale(size);
    const trial::ViewerSnapshot& viewer = *run.replay;
    const float y = size.y * kReplayLineHeight;
    drawCentred("Replay   " + viewer.speed + "   " + tenthsText(run.runSteps) + " s", y, kLineScale * scale,
                kTimerColor);
    const std::string back = run.replayBack ? "   ENTER: back" : "";
    std::string keys;
    switch (viewer.state) {
        case trial::ViewerState::Playing:
            keys = "P: pause   LEFT / RIGHT: speed" + back + "   ESC: quit";
            break;
        case trial::ViewerState::Paused:
            keys = "Paused   O: one step   P: play   LEFT / RIGHT: speed" + back;
            break;
        case trial::ViewerState::Ended:
        case trial::ViewerState::Left:
            keys = "The run has ended" + back + "   ESC: quit";
            break;
    }
    drawCentred(keys, y - size.y * kCardLineGap * 0.75f, kCardSmallScale * scale, kHelpColor);
}

void drawSettingsCard(const SettingsCardSnapshot& card) {
    const glm::vec2 size = windowSize();
    const float scale = textScale(size);
    drawCentred("SETTINGS", size.y * kSettingsTitleHeight, kBannerScale * 0.75f * scale, kBannerColor);
    const char* keys = card.state == CardState::Waiting
                           ? "Press a key or a gamepad button   BACKSPACE: keep the old one"
                           : "UP / DOWN: choose   LEFT / RIGHT: change   ENTER: set   O: close";
    drawCentred(keys, size.y * kSettingsKeysHeight, kCardSmallScale * scale, kHelpColor);
    const size_t count = card.lines.size();
    const size_t rows = std::min(kSettingsRows, count);
    const size_t half = rows / 2;
    const size_t first = std::min(card.selected > half ? card.selected - half : 0, count - rows);
    const float nameX = size.x * kSettingsNameColumn;
    const float valueX = size.x * kSettingsValueColumn;
    for (size_t row = 0; row < rows; ++row) {
        const size_t i = first + row;
        const bool chosen = i == card.selected;
        const float y = size.y * (kSettingsFirstRow - kSettingsRowGap * static_cast<float>(row));
        const glm::vec3 color = chosen ? kBannerColor : kTimerColor;
        const std::string name = (chosen ? "> " : "  ") + card.lines[i].title;
        drawLine(name, nameX, y, fitted(name, kCardSmallScale * scale, valueX - nameX - size.x * kEdgeMargin), color);
        drawLeft(card.lines[i].value, valueX, y, kCardSmallScale * scale, chosen ? kBannerColor : kNoteColor);
    }
}

}  // namespace

void setHudTextSink(HudTextSink sink) {
    textSink = std::move(sink);
}

std::string fixedPrefix(float value, std::size_t length) {
    char text[64] = {};
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return std::string(text).substr(0, length);
}

void tickStatusMessage(float deltaTime) {
    // The message is still shown in the frame in which its time runs out.
    statusMessageVisible = statusMessageTime > 0.0f;
    if (statusMessageVisible) {
        statusMessageTime -= deltaTime;
    } else {
        statusMessageTime = 0.0f;
    }
}

std::string tenthsText(uint32_t steps) {
    return trial::tenthsText(steps);
}

std::string differenceText(int32_t steps) {
    if (steps == 0) {
        return "0.0";
    }
    const uint32_t size = static_cast<uint32_t>(steps < 0 ? -static_cast<int64_t>(steps) : steps);
    return (steps < 0 ? "-" : "+") + trial::tenthsText(size);
}

namespace {

// The line under the finish hint: where the spot lies, said from the hero.
const char* winSpotWayText(scene::WinSpotWay way) {
    switch (way) {
        case scene::WinSpotWay::Ahead:
            return "It is ahead of you";
        case scene::WinSpotWay::Behind:
            return "It is behind you";
        case scene::WinSpotWay::Left:
            return "It is to your left";
        case scene::WinSpotWay::Right:
            return "It is to your right";
        case scene::WinSpotWay::None:
            break;
    }
    return "";
}

// Where a way (x, z) lies from the hero facing `facing`, said from him.
const char* wayFromHero(const glm::vec3& facing, const glm::vec2& way) {
    // A quarter turn anticlockwise seen from above: facing -z, the hero's left is -x.
    const glm::vec2 ahead(facing.x, facing.z);
    const glm::vec2 left(facing.z, -facing.x);
    const float forwards = glm::dot(way, ahead);
    const float leftwards = glm::dot(way, left);
    if (std::fabs(forwards) >= std::fabs(leftwards)) {
        return forwards > 0.0f ? "It is ahead of you" : "It is behind you";
    }
    return leftwards > 0.0f ? "It is to your left" : "It is to your right";
}

}  // namespace

void renderHud() {
    const scene::Scene* level = app::scene.get();
    if (level == nullptr) {
        renderHudWith(false, false);
        return;
    }
    HudRun run;
    static_cast<trial::RunSnapshot&>(run) = level->run.snapshot();
    run.timed = true;
    const scene::WinSpotWay way = level->wayToTheWinSpot();
    run.offWinSpot = way != scene::WinSpotWay::None;
    run.winSpotWay = winSpotWayText(way);
    if (run.wayBack) {
        run.trackWay = wayFromHero(level->player->getOrientation(), *run.wayBack);
    }
    run.watchable = level->lastRun.run().has_value() && !replayRunning();
    if (const trial::ViewerSnapshot* viewer = replayViewerSnapshot()) {
        run.replay = *viewer;
        run.replayBack = replayWatching();
    }
    if (settingsCard.isOpen() && run.paused) {
        run.settingsCard = settingsCard.snapshot();
    }
    renderHudFor(run);
}

void renderHudWith(bool gameWon, bool gameOver) {
    HudRun run;
    run.gameWon = gameWon;
    run.gameOver = gameOver;
    renderHudFor(run);
}

void renderHudFor(const HudRun& run) {
    // Window pixels, origin bottom-left.
    const glm::vec2 size = windowSize();
    const float width = size.x;
    const float height = size.y;
    const float scale = textScale(size);

    // A pause outranks the result, and a win outranks a loss.
    const char* banner = run.paused ? "PAUSED" : (run.gameWon ? "YOU WON!" : (run.gameOver ? "GAME OVER!" : nullptr));

    // The card stands where the help lines would: they wait until it is gone.
    // A replay's viewer takes the help lines' place: its own keys are what to read.
    if (renderSettings.showHelp && banner == nullptr && !run.replay) {
        // One line every tenth of the height, from two tenths below the top.
        float tenths = 2.0f;
        for (const std::string& line : helpLines()) {
            drawLeft(line, width / 10.0f, height - height * tenths / 10.0f, kLineScale * scale, kHelpColor);
            tenths += 1.0f;
        }
    }

    // Where the frame-rate line ends: the run's clock keeps to the right of it.
    float frameLineEnd = width / 10.0f;
    if (renderSettings.showFrameTime) {
        const float y = height - height / 10.0f;
        const std::string frameTime = "Frametime: " + fixedPrefix(deltaTime, kFrameTimeChars);
        drawLine("FPS: " + fixedPrefix(1.0f / deltaTime, kFpsChars), width / 10.0f, y, kLineScale * scale,
                 kFrameTimeColor);
        drawLine(frameTime, width / 3.0f, y, kLineScale * scale, kFrameTimeColor);
        frameLineEnd = width / 3.0f + textWidth(frameTime, kLineScale * scale);
    }

    if (statusMessageVisible) {
        drawLeft(statusMessage, width / 10.0f, height / 10.0f, kStatusScale * scale, kStatusColor);
    }

    // The run's clock at the top right, on the frame-rate line's height, its right end a
    // margin from the edge; the best so far under it while the run goes on (the card tells
    // it once the run stops).
    if (run.timed) {
        const float right = width * (1.0f - kEdgeMargin);
        const float y = height - height / 10.0f;
        const float room = std::max(right - frameLineEnd - width * kEdgeMargin, width * 0.2f);
        if (run.practice) {
            drawRightWithin("Time: " + tenthsText(run.runSteps) + "  practice", right, room, y, kLineScale * scale,
                            kPracticeColor);
        } else {
            drawRightWithin("Time: " + tenthsText(run.runSteps), right, room, y, kLineScale * scale, kTimerColor);
        }
        float below = y;
        // A replay's viewer stands under the time, the clock its own line again: what a record
        // would say of the run (its split, best, reason and track) waits until it is over.
        const bool viewing = run.replay.has_value();
        if (run.split && banner == nullptr && !viewing) {
            below -= height * kCardLineGap * 0.75f;
            drawRight(differenceText(*run.split), right, below, kLineScale * scale, differenceColor(*run.split));
        } else if (run.hasBest && banner == nullptr && !viewing) {
            below -= height * kCardLineGap * 0.75f;
            drawRight("Best: " + tenthsText(run.bestSteps), right, below, kCardSmallScale * scale, kNewBestColor);
        }
        // The help lines, while they stand, take the room under these two: the reason and the
        // track's name wait until they are gone.
        const bool helpShown = renderSettings.showHelp && banner == nullptr && !viewing;
        if (run.practice && banner == nullptr && !helpShown && !viewing && !run.practiceNote.empty()) {
            below -= height * kCardLineGap * 0.75f;
            drawRight(run.practiceNote, right, below, kCardSmallScale * scale, kPracticeColor);
        }
        // Which track this is, so that a time is never read against another track's.
        if (!run.track.empty() && !helpShown && !viewing) {
            below -= height * kCardLineGap * 0.75f;
            drawRight(run.track, right, below, kCardSmallScale * scale, kTimerColor);
        }
    }

    // On the crate but off its middle: the run goes on until the hero stands on the spot.
    // Above the hero, clear of the crate (the chase camera shows it under him at the bottom
    // middle) and of the green square the line points at; below the last help line while
    // the help stands.
    if (run.offWinSpot && banner == nullptr) {
        const float y = renderSettings.showHelp ? height * 0.2f : height * kWinHintHeight;
        drawCentred("Stand on the green square to finish", y, kCardSmallScale * scale, kWinHintColor);
        if (!run.winSpotWay.empty()) {
            drawCentred(run.winSpotWay, y - height * kCardLineGap * 0.75f, kCardSmallScale * scale, kWinHintColor);
        }
    }

    // In the corridor's last metres off the track: the run is still a record run, and says
    // so before the next step makes it practice. Where the win hint stands (the two never
    // meet: the crate stands on the track).
    if (run.wayBack && banner == nullptr) {
        const float y = renderSettings.showHelp ? height * 0.2f : height * kWinHintHeight;
        drawCentred("Back to the track", y, kLineScale * scale, kWarningColor);
        if (!run.trackWay.empty()) {
            drawCentred(run.trackWay, y - height * kCardLineGap * 0.75f, kCardSmallScale * scale, kWarningColor);
        }
    }

    if (run.settingsCard) {
        drawSettingsCard(*run.settingsCard);
    } else if (banner != nullptr) {
        drawCard(run, banner, run.paused ? kOnPause : kOnResult);
    }
    if (run.replay) {
        drawReplayOverlay(run);
    }

    // Every line of the overlay in one drawing, in the order queued.
    if (!textSink) {
        drawQueuedText(textShader.get());
    }
}

}  // namespace quarn
