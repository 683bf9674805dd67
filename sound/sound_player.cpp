#include "sound/sound_player.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace quarn::sound {

namespace {

enum SoundId { kWind, kStep, kJump, kLand, kCrash, kSplash, kWin, kClick, kSoundCount };

const char* const kSoundFiles[kSoundCount] = {
    "Sound/wind.wav", "Sound/step.wav",   "Sound/jump.wav", "Sound/land.wav",
    "Sound/crash.wav", "Sound/splash.wav", "Sound/win.wav",  "Sound/click.wav",
};

// One-shot sounds that may overlap: a few steps, a landing, a crash and a click at once.
constexpr size_t kVoiceCount = 10;

// The chase camera sits about 8.6 m from the hero: sounds there play at their own level and
// fade with distance beyond it; a rock across the lake is still faintly heard.
constexpr float kReferenceDistance = 8.0f;  // metres
constexpr float kMaxDistance = 120.0f;      // metres

// The wind blows a little harder the higher the hero is: over the hills of the track a
// little, at the top of a full jump the most (about 3 dB louder and a semitone higher).
constexpr float kWindLowHeight = 1.35f;  // metres: the hero's centre on the lowest snow
constexpr float kWindHighHeight = 8.0f;  // metres: about the top of a full jump
constexpr float kWindGain = 0.3f;        // each of the two layers, at or below the low height
constexpr float kWindGainRise = 0.13f;   // added at the high height
constexpr float kWindPitchRise = 0.06f;  // pitch factor added at the high height
// Wind changes smaller than this are not worth a call.
constexpr float kWindEpsilon = 0.002f;

// The wind is two layers of the one loop, a little left and a little right of the listener,
// the second starting half a loop later and running a little slower: left and right then
// hear different gusts, and the two drift apart so the sum never comes round the same.
// Each layer stands 34 degrees off to its side, so each ear hears both, one more than the other.
constexpr float kWindSide = 1.0f;           // metres either side, relative to the listener
constexpr float kWindAhead = 1.5f;          // metres ahead of the listener
constexpr float kWindSecondPitch = 0.93f;   // of the first layer's pitch
// The steps of a walk come a little from left and right in turn, as feet do: the hero is
// straight ahead of the chase camera, so its own place hardly pans them.
constexpr float kStepSide = 0.7f;  // metres either side of the hero, across the listener's view
// No two footsteps alike: each one's level and pitch vary around these. Steps sit well
// under the crash and the splash (about 8 dB), which are the loudest events at 1.0.
constexpr float kStepGain = 0.4f;
constexpr float kStepGainSpread = 0.07f;   // plus or minus
constexpr float kStepPitchSpread = 0.12f;  // plus or minus, as a factor of 1
// A landing at this speed (metres per second) or faster plays at full level.
constexpr float kHardLandingSpeed = 25.0f;
constexpr float kSoftestLanding = 0.25f;  // level of the gentlest landing heard
// The crash and the splash are the loudest events: a crash at the hero peaks near -3 dBFS
// over the wind. Their files are written at the same peak as the others, so they are lifted
// here, past OpenAL's default cap of 1.
constexpr float kCrashGain = 1.3f;
constexpr float kSplashGain = 1.3f;
constexpr float kMaxVoiceGain = 2.0f;
constexpr float kLandGain = 0.6f;  // the hardest landing: loud, still under a crash or splash
constexpr float kJumpGain = 0.6f;
constexpr float kClickGain = 0.45f;
constexpr float kWinGain = 0.8f;

// Integer hash to -1..1: steps vary, but the same run always sounds the same.
float spread(uint32_t n, uint32_t salt) {
    uint32_t h = n * 0x9e3779b1u ^ salt;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h) / 2147483648.0f - 1.0f;
}

// Runs a call with standard error closed for it: the audio back ends (ALSA among them)
// print several lines each when no device is there; we report that in one line ourselves.
template <typename Call>
auto withQuietStderr(Call call) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    auto result = call();
    if (saved >= 0 && null >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
    }
    if (null >= 0) {
        close(null);
    }
    if (saved >= 0) {
        close(saved);
    }
    return result;
}

// The longest and largest sound file taken: the longest sound of ours is the wind's loop of
// a few seconds; a file far beyond these is not one of ours, and reading it would freeze the
// start and take memory several times its size.
constexpr double kMaxSoundSeconds = 60.0;
constexpr off_t kMaxSoundBytes = 16 * 1024 * 1024;

void reportUnreadable(const char* path, const char* reason) {
    std::fprintf(stderr, "Sound: could not read %s (%s); that sound stays silent\n", path, reason);
    std::fflush(stderr);
}

// libsndfile notes in its log where a header's sizes differ from the file ("data : 44100
// (should be 22028)" for a file cut short, "***" where it gave up on a chunk): it then
// plays what is there, so the damage is only seen here.
bool headerDisagrees(SNDFILE* file) {
    char log[4096] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof(log));
    return std::strstr(log, "should be") != nullptr || std::strstr(log, "***") != nullptr;
}

// Reads a sound file into a mono 16-bit buffer; 0 (and one line on stderr) when it cannot.
ALuint loadBuffer(const char* path) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer for good.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reportUnreadable(path, std::strerror(errno));
        return 0;
    }
    struct stat status {};
    const char* refusal = nullptr;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refusal = "not a regular file";
    } else if (status.st_size > kMaxSoundBytes) {
        refusal = "larger than 16 MB";
    }
    if (refusal != nullptr) {
        close(fd);
        reportUnreadable(path, refusal);
        return 0;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) {
        reportUnreadable(path, sf_strerror(nullptr));
        return 0;
    }
    if (info.samplerate <= 0 || info.channels <= 0 ||
        static_cast<double>(info.frames) > kMaxSoundSeconds * info.samplerate) {
        sf_close(file);
        reportUnreadable(path, "longer than a minute");
        return 0;
    }
    std::vector<short> frames(static_cast<size_t>(std::max<sf_count_t>(info.frames, 0)) * info.channels);
    const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
    const bool damaged = headerDisagrees(file);
    sf_close(file);
    if (info.frames <= 0 || read != info.frames) {
        reportUnreadable(path, "no samples");
        return 0;
    }
    if (damaged) {
        reportUnreadable(path, "damaged: its length does not match its header");
        return 0;
    }
    // Only mono sources are placed in the world: mix any channels down.
    std::vector<short> mono(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < mono.size(); ++i) {
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[i * info.channels + c];
        }
        mono[i] = static_cast<short>(sum / info.channels);
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * sizeof(short)),
                 info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        std::fprintf(stderr, "Sound: could not use %s; that sound stays silent\n", path);
        std::fflush(stderr);
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

}  // namespace

struct SoundPlayer::Impl {
    Output output = Output::Device;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::array<ALuint, kSoundCount> buffers{};  // 0: that sound is silent
    std::array<ALuint, 2> wind{};  // the two layers
    std::array<ALuint, kVoiceCount> voices{};
    size_t nextVoice = 0;
    uint32_t stepCount = 0;
    float windGain = -1.0f;
    float windPitch = -1.0f;
    bool muted = false;
    float allVolume = 1.0f;
    float effectsVolume = 1.0f;
    float windVolume = 1.0f;
    double loadMilliseconds = 0.0;

    bool open(Output wanted);
    void loadSounds();
    void startWind();
    void start(SoundId id, const vec3& position, bool everywhere, float gain, float pitch);
    void close();
};

bool SoundPlayer::Impl::open(Output wanted) {
    output = wanted;
    if (wanted == Output::Loopback) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
            std::fprintf(stderr, "Sound: OpenAL has no loopback output; the game runs silent\n");
            std::fflush(stderr);
            return false;
        }
        device = alcLoopbackOpenDeviceSOFT(nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        context = device != nullptr ? alcCreateContext(device, attributes) : nullptr;
    } else {
        device = withQuietStderr([] { return alcOpenDevice(nullptr); });
        // OpenAL Soft's "null" back end opens where there is no sound card and plays nowhere.
        const ALCchar* name = device != nullptr ? alcGetString(device, ALC_DEVICE_SPECIFIER) : nullptr;
        if (name != nullptr && std::strcmp(name, "No Output") == 0) {
            alcCloseDevice(device);
            device = nullptr;
        }
        if (device == nullptr) {
            std::fprintf(stderr, "Sound: no audio device could be opened; the game runs silent\n");
            std::fflush(stderr);
            return false;
        }
        ALCdevice* opened = device;
        context = withQuietStderr([opened] { return alcCreateContext(opened, nullptr); });
    }
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        std::fprintf(stderr, "Sound: OpenAL could not start; the game runs silent\n");
        std::fflush(stderr);
        close();
        return false;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

void SoundPlayer::Impl::loadSounds() {
    const auto begin = std::chrono::steady_clock::now();
    for (int id = 0; id < kSoundCount; ++id) {
        buffers[id] = loadBuffer(kSoundFiles[id]);
    }
    alGenSources(static_cast<ALsizei>(wind.size()), wind.data());
    alGenSources(static_cast<ALsizei>(voices.size()), voices.data());
    for (ALuint voice : voices) {
        alSourcef(voice, AL_REFERENCE_DISTANCE, kReferenceDistance);
        alSourcef(voice, AL_MAX_DISTANCE, kMaxDistance);
        alSourcef(voice, AL_MAX_GAIN, kMaxVoiceGain);
    }
    loadMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

void SoundPlayer::Impl::startWind() {
    if (buffers[kWind] == 0) {
        return;
    }
    ALint loopBytes = 0;
    alGetBufferi(buffers[kWind], AL_SIZE, &loopBytes);
    const ALint loopSamples = loopBytes / static_cast<ALint>(sizeof(short));
    for (size_t layer = 0; layer < wind.size(); ++layer) {
        const ALuint source = wind[layer];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[kWind]));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, layer == 0 ? -kWindSide : kWindSide, 0.0f, -kWindAhead);
        alSourcef(source, AL_GAIN, kWindGain * windVolume);
        alSourcef(source, AL_PITCH, layer == 0 ? 1.0f : kWindSecondPitch);
        alSourcei(source, AL_SAMPLE_OFFSET, layer == 0 ? 0 : loopSamples / 2);
    }
    alSourcePlayv(static_cast<ALsizei>(wind.size()), wind.data());
}

// Takes a voice that has finished, or else the one started longest ago.
void SoundPlayer::Impl::start(SoundId id, const vec3& position, bool everywhere, float gain, float pitch) {
    if (buffers[id] == 0) {
        return;
    }
    size_t chosen = nextVoice;
    for (size_t i = 0; i < voices.size(); ++i) {
        const size_t index = (nextVoice + i) % voices.size();
        ALint state = AL_STOPPED;
        alGetSourcei(voices[index], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            chosen = index;
            break;
        }
    }
    nextVoice = (chosen + 1) % voices.size();
    const ALuint voice = voices[chosen];
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffers[id]));
    alSourcei(voice, AL_SOURCE_RELATIVE, everywhere ? AL_TRUE : AL_FALSE);
    if (everywhere) {
        alSource3f(voice, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
        alSource3f(voice, AL_POSITION, position.x, position.y, position.z);
    }
    alSourcef(voice, AL_GAIN, gain * effectsVolume);
    alSourcef(voice, AL_PITCH, pitch);
    alSourcePlay(voice);
}

void SoundPlayer::Impl::close() {
    if (context != nullptr) {
        if (wind[0] != 0) {
            alDeleteSources(static_cast<ALsizei>(wind.size()), wind.data());
            alDeleteSources(static_cast<ALsizei>(voices.size()), voices.data());
        }
        for (ALuint& buffer : buffers) {
            if (buffer != 0) {
                alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device != nullptr) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

SoundPlayer::SoundPlayer(Output output) : impl(std::make_unique<Impl>()) {
    if (!impl->open(output)) {
        return;
    }
    impl->loadSounds();
    impl->startWind();
}

SoundPlayer::~SoundPlayer() {
    impl->close();
}

bool SoundPlayer::isActive() const {
    return impl->context != nullptr;
}

void SoundPlayer::play(const std::vector<scene::GameEvent>& events, const Listener& listener, float heroHeight) {
    Impl& p = *impl;
    if (p.context == nullptr) {
        return;
    }
    alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
    const ALfloat orientation[6] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                    listener.up.x,      listener.up.y,      listener.up.z};
    alListenerfv(AL_ORIENTATION, orientation);

    const float height = std::clamp((heroHeight - kWindLowHeight) / (kWindHighHeight - kWindLowHeight), 0.0f, 1.0f);
    const float windGain = kWindGain + kWindGainRise * height;
    const float windPitch = 1.0f + kWindPitchRise * height;
    if (std::fabs(windGain - p.windGain) > kWindEpsilon || std::fabs(windPitch - p.windPitch) > kWindEpsilon) {
        for (size_t layer = 0; layer < p.wind.size(); ++layer) {
            alSourcef(p.wind[layer], AL_GAIN, windGain * p.windVolume);
            alSourcef(p.wind[layer], AL_PITCH, windPitch * (layer == 0 ? 1.0f : kWindSecondPitch));
        }
        p.windGain = windGain;
        p.windPitch = windPitch;
    }

    if (p.muted) {
        return;
    }
    // Across the listener's view, to its right: where a step to the right is put.
    const vec3 across = glm::normalize(glm::cross(listener.forward, listener.up));
    for (const scene::GameEvent& event : events) {
        switch (event.type) {
            case scene::GameEventType::Step: {
                ++p.stepCount;
                const float gain = kStepGain + kStepGainSpread * spread(p.stepCount, 0x51eu);
                const float pitch = 1.0f + kStepPitchSpread * spread(p.stepCount, 0x7a3u);
                const float side = (p.stepCount % 2 == 0) ? kStepSide : -kStepSide;
                p.start(kStep, event.position + across * side, false, gain, pitch);
                break;
            }
            case scene::GameEventType::Jump:
                p.start(kJump, event.position, false, kJumpGain, 1.0f);
                break;
            case scene::GameEventType::Land: {
                const float gain = std::clamp(event.speed / kHardLandingSpeed, kSoftestLanding, 1.0f);
                p.start(kLand, event.position, false, kLandGain * gain, 1.0f);
                break;
            }
            case scene::GameEventType::Crash:
                p.start(kCrash, event.position, false, kCrashGain, 1.0f);
                break;
            case scene::GameEventType::Splash:
                p.start(kSplash, event.position, false, kSplashGain, 1.0f);
                break;
            case scene::GameEventType::Win:
                p.start(kWin, event.position, true, kWinGain, 1.0f);
                break;
            case scene::GameEventType::Toggle:
                p.start(kClick, event.position, true, kClickGain, 1.0f);
                break;
        }
    }
}

void SoundPlayer::setMuted(bool muted) {
    impl->muted = muted;
    if (impl->context != nullptr) {
        alListenerf(AL_GAIN, muted ? 0.0f : impl->allVolume);
    }
}

void SoundPlayer::setVolumes(float all, float effects, float wind) {
    Impl& p = *impl;
    p.allVolume = std::clamp(all, 0.0f, 1.0f);
    p.effectsVolume = std::clamp(effects, 0.0f, 1.0f);
    p.windVolume = std::clamp(wind, 0.0f, 1.0f);
    if (p.context == nullptr) {
        return;
    }
    alListenerf(AL_GAIN, p.muted ? 0.0f : p.allVolume);
    // The wind's gain goes with the hero's height: the next play sets it anew, with the new share.
    const float windGain = p.windGain < 0.0f ? kWindGain : p.windGain;
    for (ALuint source : p.wind) {
        alSourcef(source, AL_GAIN, windGain * p.windVolume);
    }
}

bool SoundPlayer::isMuted() const {
    return impl->muted;
}

void SoundPlayer::render(float* out, int frames) {
    if (impl->context == nullptr || impl->output != Output::Loopback) {
        std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
        return;
    }
    alcRenderSamplesSOFT(impl->device, out, frames);
}

double SoundPlayer::loadMilliseconds() const {
    return impl->loadMilliseconds;
}

}  // namespace quarn::sound
