#include "app/keys.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <optional>
#include <string>
#include <vector>

#include "app/audio.h"
#include "app/player_settings.h"
#include "app/quality.h"
#include "app/render_settings.h"
#include "app/replay.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "app/track_menu.h"
#include "scene/input.h"
#include "scene/scene.h"

namespace quarn {

namespace {

// Seconds a confirmation stays on screen.
constexpr float kStatusMessageSeconds = 3.0f;

// A switched setting clicks; the sound plays with the frame's other events.
void click() {
    if (scene::Scene* level = app::scene.get()) {
        level->events.push_back({scene::GameEventType::Toggle, vec3(0.0f), 0.0f});
    }
}

// The result or the pause card is on screen: the only time the track can be changed.
bool showsCard() {
    const scene::Scene* level = app::scene.get();
    return level != nullptr && level->run.cardShown();
}

void confirm(const std::string& text) {
    setStatusMessage(text);
    statusMessageTime = kStatusMessageSeconds;
    click();
}

const char* enabledWord(bool on) {
    return on ? "enabled" : "disabled";
}

std::string digit(bool on) {
    return on ? "1" : "0";
}

const char* mipmapModeName(unsigned mode) {
    switch (mode) {
        case 0:
            return "OFF";
        case 1:
            return "Nearest Neighbor";
        default:
            return "Bilinear";
    }
}

bool holdingBack = false;
std::vector<int> heldBackPresses;  // keys, in the order pressed

void actOnPress(int key);

}  // namespace

void keyCallback(GLFWwindow*, int key, int, int action, int) {
    recordKeyChange(key, action, glfwGetTime());
    if (action != GLFW_PRESS) {
        return;
    }
    if (holdingBack) {
        heldBackPresses.push_back(key);
        return;
    }
    actOnPress(key);
}

void holdBackKeyActions(bool hold) {
    holdingBack = hold;
}

void actOnHeldBackKeys() {
    const std::vector<int> presses = std::move(heldBackPresses);
    heldBackPresses.clear();
    for (int key : presses) {
        actOnPress(key);
    }
}

namespace {

void actOnPress(int key) {
    if (settingsCardTakesKey(key)) {
        return;
    }
    RenderSettings& s = renderSettings;
    // While a run is watched, its viewer has the keys it names.
    if (replayViewerTakes(key)) {
        return;
    }
    // The scene's flags: without a scene there is nothing to flip and nothing to confirm.
    switch (key) {
        case GLFW_KEY_F1:
            s.showHelp = !s.showHelp;
            click();
            break;
        case GLFW_KEY_F2:
            s.showFrameTime = !s.showFrameTime;
            confirm(std::string("Frame/time display ") + enabledWord(s.showFrameTime));
            break;
        case GLFW_KEY_F3:
            s.wireframe = !s.wireframe;
            // Global state: the shadow pass and the overlay are drawn as lines too.
            glPolygonMode(GL_FRONT_AND_BACK, s.wireframe ? GL_LINE : GL_FILL);
            confirm(std::string("Wireframe mode ") + enabledWord(s.wireframe));
            break;
        case GLFW_KEY_F4:
            s.bilinearSampling = !s.bilinearSampling;
            confirm(std::string("Texture sampling: ") + (s.bilinearSampling ? "bilinear" : "nearest neighbor"));
            break;
        case GLFW_KEY_F5:
            s.mipmapMode = (s.mipmapMode + 1) % 3;
            confirm(std::string("Texture sampling: ") + mipmapModeName(s.mipmapMode));
            break;
        case GLFW_KEY_F6:
            if (scene::Scene* level = app::scene.get()) {
                level->normalMapping = !level->normalMapping;
                confirm("Normal Mapping enabled: " + digit(level->normalMapping));
            }
            break;
        case GLFW_KEY_F7:
            if (scene::Scene* level = app::scene.get()) {
                level->shadowMapping = !level->shadowMapping;
                confirm("Shadow Mapping (PCF) enabled: " + digit(level->shadowMapping));
            }
            break;
        case GLFW_KEY_F8:
            s.frustumCulling = !s.frustumCulling;
            confirm("View Frustum Culling enabled: " + digit(s.frustumCulling));
            break;
        case GLFW_KEY_F9:
            if (scene::Scene* level = app::scene.get()) {
                level->transparency = !level->transparency;
                confirm("Transparency enabled: " + digit(level->transparency));
            }
            break;
        case GLFW_KEY_F10:
            s.hdr = !s.hdr;
            confirm("HDR enabled: " + digit(s.hdr));
            break;
        case GLFW_KEY_F11:
            // Bloom lives inside the HDR chain: without HDR the key does nothing at all.
            if (s.hdr) {
                s.bloom = !s.bloom;
                confirm("Bloom (requries HDR) enabled: " + digit(s.bloom));
            }
            break;
        // With the track list open, ENTER plays the track chosen there and the arrows choose.
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            if (trackMenu.open) {
                requestedTrack = selectedTrack();
                closeTrackMenu();
                return;
            }
            // The keypad's ENTER is the other ENTER.
            if (key == GLFW_KEY_KP_ENTER && keyBindings().key(Binding::NewRun) == GLFW_KEY_ENTER) {
                actOnBinding(Binding::NewRun);
                return;
            }
            break;
        case GLFW_KEY_UP:
        case GLFW_KEY_DOWN:
            if (trackMenu.open) {
                moveTrackSelection(key == GLFW_KEY_UP ? -1 : 1);
                return;
            }
            break;
        // V on a result card watches the run that ended; in the track list B and V watch the
        // chosen track's best or last run (W, A, S, D and L fly the free camera).
        case kWatchLastRunKey:
            if (trackMenu.open && !replayRunning()) {
                watchKeptRun(selectedTrack(), false);
                break;
            }
            if (showsCard() && !trackMenu.open && !replayRunning()) {
                watchLastRun(*app::scene);
            }
            break;
        case kWatchBestRunKey:
            if (trackMenu.open && !replayRunning()) {
                watchKeptRun(selectedTrack(), true);
            }
            break;
        // On the pause card: the settings card.
        case kSettingsCardKey:
            if (scene::Scene* level = app::scene.get(); level != nullptr && level->run.paused() && !trackMenu.open) {
                openSettingsCard();
                click();
                return;
            }
            break;
        default:
            break;
    }
    if (reservedKey(key)) {
        return;
    }
    if (const std::optional<Binding> binding = keyBindings().actionOfKey(key)) {
        actOnBinding(*binding);
    }
}

}  // namespace

void actOnBinding(Binding binding) {
    RenderSettings& s = renderSettings;
    switch (binding) {
        // The picture's quality, for a machine that draws in software: the next level, kept
        // for the next start. The targets take the new size at the next frame's start.
        case Binding::Quality:
            s.quality = nextQuality(s.quality);
            // The settings file says on standard error why it could not keep the choice.
            confirm(std::string("Quality: ") + qualityLevel(s.quality).name +
                    (keepQuality(s.quality) ? "" : " (not kept for the next start)"));
            break;
        // A new run from the start, and pause: acted on once per press, like the toggles.
        case Binding::NewRun:
            if (scene::Scene* level = app::scene.get()) {
                level->startNewRun();
            }
            break;
        // On the result or pause card: the next track, or the list of tracks, whose selection
        // the arrows move. A replay keeps its track.
        case Binding::NextTrack:
            if (showsCard() && !replayRunning()) {
                requestedTrack = nextTrack(app::scene->trackNumber);
                closeTrackMenu();
            }
            break;
        case Binding::TrackList:
            if (trackMenu.open) {
                closeTrackMenu();
            } else if (showsCard() && !replayRunning()) {
                openTrackMenu(app::scene->trackNumber);
            }
            break;
        case Binding::Pause:
            if (scene::Scene* level = app::scene.get()) {
                level->run.pressPause();
                // The settings card belongs to the pause: it goes with it.
                if (!level->run.paused()) {
                    closeSettingsCard();
                }
            }
            break;
        case Binding::Mute:
            toggleMute();
            break;
        // Kept for the next start, as the card keeps it.
        case Binding::Ghost:
            if (scene::Scene* level = app::scene.get()) {
                level->ghost.shown = !level->ghost.shown;
                confirm(level->ghost.shown ? "Ghost: on" : "Ghost: off");
                const PlayerSettings before = playerSettings;
                playerSettings.ghostShown = level->ghost.shown;
                keepPlayerSettings(trial::settingsPath(), before, playerSettings);
            }
            break;
        // Read every step through the input seam.
        case Binding::WalkForward:
        case Binding::WalkBackward:
        case Binding::TurnLeft:
        case Binding::TurnRight:
        case Binding::Jump:
        case Binding::ClearResult:
            break;
    }
}

}  // namespace quarn
