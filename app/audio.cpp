#include "app/audio.h"

#include <memory>

#include "app/shell.h"
#include "scene/scene.h"
#include "sound/sound_player.h"

namespace quarn {

namespace {

std::unique_ptr<sound::SoundPlayer> player;
// Kept apart from the player, so M works the same with no device.
bool muted = false;
// Percent, as the settings give them.
int volumes[3] = {100, 100, 100};

void giveVolumes() {
    if (player != nullptr) {
        player->setVolumes(static_cast<float>(volumes[0]) / 100.0f, static_cast<float>(volumes[1]) / 100.0f,
                           static_cast<float>(volumes[2]) / 100.0f);
    }
}

// Seconds a confirmation stays on screen, as for the function keys.
constexpr float kStatusMessageSeconds = 3.0f;

}  // namespace

void startAudio() {
    player = std::make_unique<sound::SoundPlayer>(sound::Output::Device);
    player->setMuted(muted);
    giveVolumes();
}

void setVolumes(int all, int effects, int wind) {
    volumes[0] = all;
    volumes[1] = effects;
    volumes[2] = wind;
    giveVolumes();
}

void stopAudio() {
    player.reset();
}

void playFrameSound() {
    scene::Scene* level = app::scene.get();
    if (level == nullptr) {
        return;
    }
    if (player != nullptr && level->camera != nullptr && level->player != nullptr) {
        const sound::Listener listener{level->camera->eye, level->camera->direction, level->camera->up};
        player->play(level->events, listener, level->player->getPosition().y);
    }
    level->events.clear();
}

void toggleMute() {
    muted = !muted;
    if (player != nullptr) {
        player->setMuted(muted);
    }
    setStatusMessage(muted ? "Sound: muted" : "Sound: on");
    statusMessageTime = kStatusMessageSeconds;
}

double audioLoadMilliseconds() {
    return player != nullptr ? player->loadMilliseconds() : 0.0;
}

}  // namespace quarn
