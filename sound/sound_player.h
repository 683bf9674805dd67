// The game's sound over OpenAL Soft: loads every file of "Sound/" at start-up and, once per
// frame after the update, plays the events the update recorded, placed in the world and heard
// from the camera. Start-up owns the one player.
//
// Failure behaviour: without an audio device, or when OpenAL cannot start, one line goes to
// standard error and the player stays silent; every call is then a cheap no-op and the game
// runs as before. A missing or damaged file prints one line naming it; that sound stays
// silent, the others play. Nothing here waits on the device: OpenAL mixes on its own thread.
#pragma once

#include <memory>
#include <vector>

#include "base/game_events.h"
#include "base/math.h"

namespace quarn::sound {

// Where the player hears from: the camera.
struct Listener {
    vec3 position = vec3(0.0f);
    vec3 forward = vec3(0.0f, 0.0f, -1.0f);  // unit
    vec3 up = vec3(0.0f, 1.0f, 0.0f);        // unit
};

enum class Output {
    Device,    // the system's default audio device
    Loopback,  // no device: the mix is rendered on request (ALC_SOFT_loopback), for tests
};

class SoundPlayer {
public:
    // Stereo frames per second of the loopback output.
    static constexpr int kLoopbackRate = 44100;

    // Opens the output and loads the sounds from "Sound/" under the working directory; the
    // wind starts at once.
    explicit SoundPlayer(Output output = Output::Device);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // False when running silent.
    bool isActive() const;

    // Once per frame: starts one sound per event, moves the listener, and lets the wind rise
    // a little with the hero's height (world metres).
    void play(const std::vector<scene::GameEvent>& events, const Listener& listener, float heroHeight);

    // Muted: nothing is heard and no new sound starts; the wind goes on where it is.
    void setMuted(bool muted);
    bool isMuted() const;

    // Shares of the full loudness, 0 to 1: of everything, of the events' sounds and of the
    // wind. Heard at once, the wind included.
    void setVolumes(float all, float effects, float wind);

    // Loopback only: mixes the next `frames` stereo frames (interleaved floats, two per
    // frame) into out. Elsewhere out is zeroed.
    void render(float* out, int frames);

    // Milliseconds the sound files took to load at start-up.
    double loadMilliseconds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace quarn::sound
