#include "app/hud.h"

#include <cstdio>
#include <utility>

#include "app/render_settings.h"
#include "app/shell.h"
#include "gfx/text_renderer.h"
#include "scene/scene.h"

namespace quarn {

namespace {

const glm::vec3 kHelpColor(0.5f, 0.8f, 0.2f);
const glm::vec3 kFrameTimeColor(0.9f, 0.5f, 0.5f);
const glm::vec3 kStatusColor(0.7f, 0.5f, 0.8f);
const glm::vec3 kBannerColor(1.0f, 0.1f, 0.1f);
const glm::vec3 kTimerColor(0.95f, 0.85f, 0.4f);
const glm::vec3 kNewBestColor(1.0f, 0.8f, 0.2f);

// The font is rasterised at 48 px: 0.6 gives about 29 px lines, 0.4 about 19 px.
constexpr float kLineScale = 0.6f;
constexpr float kStatusScale = 0.4f;

// "FPS: 62.5", "FPS: 144.", "FPS: 1234": four characters whatever the magnitude.
constexpr std::size_t kFpsChars = 4;
// "Frametime: 0.016": milliseconds are enough.
constexpr std::size_t kFrameTimeChars = 5;

const char* const kHelpLines[] = {
    "Press UP or DOWN (arrow) keys to walk",
    "Press LEFT or RIGHT (arrow) keys to turn left or right",
    "Press SPACE key to jump",
    "Survive the dangerous trial and make it in time!",
};

HudTextSink textSink;

// Decided once per frame by tickStatusMessage, so that a second overlay pass in the same
// frame shows the same thing as the first.
bool statusMessageVisible = false;

void drawLine(const std::string& text, float x, float y, float scale, glm::vec3 color) {
    if (textSink) {
        textSink(textShader.get(), text, x, y, scale, color);
    } else {
        renderText(textShader.get(), text, x, y, scale, color);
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

std::string tenthsText(float seconds) {
    const std::string text = fixedPrefix(seconds, 64);
    const std::size_t point = text.find('.');
    return point == std::string::npos ? text : text.substr(0, point + 2);
}

void renderHud() {
    const scene::Scene* level = app::scene.get();
    if (level == nullptr) {
        renderHudWith(false, false);
        return;
    }
    HudRun run;
    run.gameWon = level->gameWon;
    run.gameOver = level->gameOver;
    run.paused = level->paused;
    run.timed = true;
    run.runTime = level->runClock.seconds();
    run.newBest = level->newBest;
    run.bestTime = level->bestTime.best();
    run.note = level->resultNote;
    renderHudFor(run);
}

void renderHudWith(bool gameWon, bool gameOver) {
    HudRun run;
    run.gameWon = gameWon;
    run.gameOver = gameOver;
    renderHudFor(run);
}

void renderHudFor(const HudRun& run) {
    // Window pixels of the start-up size, origin bottom-left.
    const float width = static_cast<float>(renderSettings.windowWidth);
    const float height = static_cast<float>(renderSettings.windowHeight);

    if (renderSettings.showHelp) {
        // One line every tenth of the height, from two tenths below the top.
        float tenths = 2.0f;
        for (const char* line : kHelpLines) {
            drawLine(line, width / 10.0f, height - height * tenths / 10.0f, kLineScale, kHelpColor);
            tenths += 1.0f;
        }
    }

    if (renderSettings.showFrameTime) {
        const float y = height - height / 10.0f;
        drawLine("FPS: " + fixedPrefix(1.0f / deltaTime, kFpsChars), width / 10.0f, y, kLineScale,
                 kFrameTimeColor);
        drawLine("Frametime: " + fixedPrefix(deltaTime, kFrameTimeChars), width / 3.0f, y, kLineScale,
                 kFrameTimeColor);
    }

    if (statusMessageVisible) {
        drawLine(statusMessage, width / 10.0f, height / 10.0f, kStatusScale, kStatusColor);
    }

    // The run's clock at the top right, on the frame-rate line's height; a quarter of the
    // width leaves room for "Time: 9999.9".
    if (run.timed) {
        drawLine("Time: " + tenthsText(run.runTime), width * 0.75f, height - height / 10.0f, kLineScale,
                 kTimerColor);
    }

    // A pause outranks the result, and a win outranks a loss.
    const float bannerX = width * 0.5f - width / 5.0f;
    const char* banner = run.paused ? "PAUSED" : (run.gameWon ? "YOU WON!" : (run.gameOver ? "GAME OVER!" : nullptr));
    if (banner != nullptr) {
        drawLine(banner, bannerX, height * 0.5f, kLineScale, kBannerColor);
    }
    if (!run.paused && run.gameWon && run.newBest) {
        drawLine("New best: " + tenthsText(run.bestTime) + " s", bannerX, height * 0.5f - height / 10.0f, kLineScale,
                 kNewBestColor);
    }
    if (!run.paused && (run.gameWon || run.gameOver) && !run.note.empty()) {
        drawLine(run.note, bannerX, height * 0.5f - height * 2.0f / 10.0f, kStatusScale, kNewBestColor);
    }
}

}  // namespace quarn
