#include "tools/sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quarn::levelgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRate = static_cast<float>(kSoundRate);
// The wind's loop: long enough that its gusts are not heard coming round again.
constexpr float kWindLoopSeconds = 12.0f;

int samplesFor(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// White noise in -1..1 from a seeded xorshift: the same on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed != 0 ? seed : 1u) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
    // Uniform in lo..hi.
    float range(float lo, float hi) { return lo + (hi - lo) * 0.5f * (next() + 1.0f); }

private:
    uint32_t state;
};

class Lowpass {
public:
    float process(float x, float cutoff) {
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        y += a * (x - y);
        return y;
    }

private:
    float y = 0.0f;
};

// A resonant band-pass (the usual biquad, 0 dB at its centre); the centre may move per sample.
class Bandpass {
public:
    float process(float x, float centre, float q) {
        const float w = 2.0f * kPi * centre / kRate;
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        const float y = (alpha * x - alpha * x2 + 2.0f * std::cos(w) * y1 - (1.0f - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};

// Rises over `attack` seconds, then decays with time constant `decay`.
float envelope(float t, float attack, float decay) {
    if (t < 0.0f) {
        return 0.0f;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

// Scales to the given peak and fades the last few milliseconds out, so a clip never ends on
// a step.
void finish(std::vector<float>& samples, float peak) {
    float largest = 0.0f;
    for (float s : samples) {
        largest = std::max(largest, std::fabs(s));
    }
    const float gain = largest > 0.0f ? peak / largest : 0.0f;
    const int fade = std::min(samplesFor(0.005f), static_cast<int>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i) {
        const int fromEnd = static_cast<int>(samples.size() - 1 - i);
        const float fadeGain = fromEnd < fade ? static_cast<float>(fromEnd) / fade : 1.0f;
        samples[i] *= gain * fadeGain;
    }
}

// Snow giving way: a burst of tiny band-passed crackles, thickest at the start.
void addCrunch(std::vector<float>& out, Noise& noise, float start, float length, int grains, float level) {
    for (int g = 0; g < grains; ++g) {
        const float u = noise.range(0.0f, 1.0f);
        const float onset = start + length * u * u;
        const float grainLength = noise.range(0.003f, 0.009f);
        const float centre = noise.range(1500.0f, 5000.0f);
        const float grainLevel = level * noise.range(0.4f, 1.0f) * (1.0f - 0.6f * u);
        Bandpass band;
        const int first = samplesFor(onset);
        const int count = samplesFor(grainLength * 3.0f);
        for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            out[first + i] += grainLevel * envelope(t, 0.0005f, grainLength) * band.process(noise.next(), centre, 2.0f);
        }
    }
    // The packed snow underneath: a soft low push.
    Lowpass low;
    const int first = samplesFor(start);
    const int count = samplesFor(length + 0.05f);
    for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[first + i] += 2.0f * level * envelope(t, 0.005f, length * 0.4f) * low.process(noise.next(), 300.0f);
    }
}

// Wind over the ridge: band-passed noise whose colour and strength drift. Every slow
// change completes whole cycles over the loop, and the noise's tail is cross-faded into its
// head, so the end runs on into the start without a step. The loop is long and its gusts
// are several slow cycles of unrelated lengths, so no stretch of a few seconds comes back
// the same: a short loop with one gust is heard repeating.
std::vector<float> wind() {
    const int n = samplesFor(kWindLoopSeconds);
    const int overlap = samplesFor(0.5f);
    Noise noise(0x57494e44u);
    Bandpass hiss;
    Lowpass rumble;
    // Two more poles over everything: wind is a roar, not a hiss.
    Lowpass soften;
    Lowpass softenMore;
    std::vector<float> raw(n + overlap);
    for (int i = 0; i < n + overlap; ++i) {
        const float phase = 2.0f * kPi * static_cast<float>(i % n) / n;
        const float centre = 420.0f + 120.0f * std::sin(5.0f * phase) + 90.0f * std::sin(7.0f * phase + 1.0f) +
                             50.0f * std::sin(2.0f * phase + 2.3f);
        const float white = noise.next();
        const float band = hiss.process(white, centre, 1.2f) + 0.6f * rumble.process(white, 140.0f);
        raw[i] = softenMore.process(soften.process(band, 1200.0f), 1200.0f);
    }
    // Gusts: many slow cycles at once, from one over the whole loop to twenty (0.6 s each),
    // the longer ones stronger (each cycle's share of the swell falls as 1 / count), at
    // unrelated phases. So many lengths together never line up into one beat: the gusts
    // have no length of their own a listener could pick out, only a drift.
    constexpr int kGustCycles = 20;
    constexpr float kGustStrength = 0.11f;  // the swell's spread is about 0.15 round 0.62
    float gustPhase[kGustCycles] = {};
    for (float& p : gustPhase) {
        p = noise.range(0.0f, 2.0f * kPi);
    }
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        const float phase = 2.0f * kPi * static_cast<float>(i) / n;
        float swell = 0.0f;
        for (int k = 1; k <= kGustCycles; ++k) {
            swell += std::sin(static_cast<float>(k) * phase + gustPhase[k - 1]) / std::sqrt(static_cast<float>(k));
        }
        const float gust = std::max(0.15f, 0.62f + kGustStrength * swell);
        float s = raw[i];
        if (i < overlap) {
            // Equal power: the two noises are unrelated.
            const float w = static_cast<float>(i) / overlap;
            s = std::sqrt(w) * raw[i] + std::sqrt(1.0f - w) * raw[n + i];
        }
        out[i] = gust * s;
    }
    // Written at half the rate (the roar has nothing above a few kilohertz): pairs averaged.
    std::vector<float> half(out.size() / 2);
    for (size_t i = 0; i < half.size(); ++i) {
        half[i] = 0.5f * (out[2 * i] + out[2 * i + 1]);
    }
    float largest = 0.0f;
    for (float s : half) {
        largest = std::max(largest, std::fabs(s));
    }
    for (float& s : half) {
        s *= 0.45f / largest;  // no end fade: the loop has no end
    }
    return half;
}

std::vector<float> step() {
    std::vector<float> out(samplesFor(0.18f));
    Noise noise(0x53544550u);
    addCrunch(out, noise, 0.0f, 0.11f, 22, 1.0f);
    finish(out, 0.7f);
    return out;
}

// A push off the snow and the rush of air of the rise.
std::vector<float> jump() {
    std::vector<float> out(samplesFor(0.32f));
    Noise noise(0x4a554d50u);
    addCrunch(out, noise, 0.0f, 0.05f, 8, 0.6f);
    Bandpass air;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float centre = 400.0f + 1200.0f * (t / 0.32f);
        out[i] += 1.5f * envelope(t, 0.04f, 0.09f) * air.process(noise.next(), centre, 1.5f);
    }
    finish(out, 0.6f);
    return out;
}

// A body thumping into snow: a falling low tone under a wide crunch.
std::vector<float> land() {
    std::vector<float> out(samplesFor(0.4f));
    Noise noise(0x4c414e44u);
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float frequency = 55.0f + 55.0f * std::exp(-t / 0.05f);
        phase += 2.0f * kPi * frequency / kRate;
        out[i] += 1.2f * envelope(t, 0.003f, 0.07f) * std::sin(phase);
    }
    addCrunch(out, noise, 0.0f, 0.09f, 30, 0.9f);
    finish(out, 0.85f);
    return out;
}

// Rock on rock: a broadband hit darkening fast, stones clacking and a low rumble.
std::vector<float> crash() {
    std::vector<float> out(samplesFor(1.0f));
    Noise noise(0x43524153u);
    Lowpass body;
    float phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cutoff = 300.0f + 5700.0f * std::exp(-t / 0.08f);
        out[i] += envelope(t, 0.002f, 0.25f) * body.process(noise.next(), cutoff) * 2.0f;
        phase += 2.0f * kPi * 45.0f / kRate;
        out[i] += 0.5f * envelope(t, 0.005f, 0.35f) * std::sin(phase);
    }
    for (int clack = 0; clack < 9; ++clack) {
        const float onset = noise.range(0.0f, 0.35f);
        const float centre = noise.range(800.0f, 2500.0f);
        const float level = noise.range(0.3f, 0.8f) * (1.0f - onset);
        Bandpass ring;
        const int first = samplesFor(onset);
        for (int i = 0; i < samplesFor(0.06f) && first + i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float excitation = i < samplesFor(0.002f) ? noise.next() : 0.0f;
            out[first + i] += level * 20.0f * ring.process(excitation, centre, 12.0f) * envelope(t, 0.0f, 0.02f);
        }
    }
    finish(out, 0.9f);
    return out;
}

// Falling into water: the hit, the spray settling and bubbles rising.
std::vector<float> splash() {
    std::vector<float> out(samplesFor(1.0f));
    Noise noise(0x53504c41u);
    Bandpass hit;
    Lowpass spraySmooth;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float white = noise.next();
        out[i] += 1.5f * envelope(t, 0.01f, 0.12f) * hit.process(white, 1100.0f, 0.7f);
        // High-passed noise: the spray.
        out[i] += 0.5f * envelope(t, 0.03f, 0.35f) * (white - spraySmooth.process(white, 2500.0f));
    }
    for (int bubble = 0; bubble < 12; ++bubble) {
        const float onset = noise.range(0.1f, 0.8f);
        const float start = noise.range(400.0f, 1200.0f);
        const float length = noise.range(0.03f, 0.06f);
        const float level = noise.range(0.15f, 0.35f);
        const int first = samplesFor(onset);
        float phase = 0.0f;
        for (int i = 0; i < samplesFor(length) && first + i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i) / kRate;
            phase += 2.0f * kPi * start * (1.0f + 2.0f * t / length) / kRate;
            out[first + i] += level * envelope(t, 0.002f, length * 0.4f) * std::sin(phase);
        }
    }
    finish(out, 0.8f);
    return out;
}

// A short rising tune: C, E, G and a held high C, bell-like notes that ring into each other.
std::vector<float> win() {
    struct Note {
        float frequency;  // hertz
        float onset;      // seconds
        float decay;      // seconds
    };
    const Note notes[] = {
        {523.25f, 0.0f, 0.25f},
        {659.25f, 0.14f, 0.25f},
        {783.99f, 0.28f, 0.25f},
        {1046.5f, 0.42f, 0.45f},
    };
    std::vector<float> out(samplesFor(1.5f));
    for (const Note& note : notes) {
        const int first = samplesFor(note.onset);
        for (int i = first; i < static_cast<int>(out.size()); ++i) {
            const float t = static_cast<float>(i - first) / kRate;
            const float w = 2.0f * kPi * note.frequency * t;
            const float tone = std::sin(w) + 0.3f * std::sin(2.0f * w) + 0.12f * std::sin(3.0f * w);
            out[i] += envelope(t, 0.008f, note.decay) * tone;
        }
    }
    finish(out, 0.6f);
    return out;
}

// A soft tick for a switched setting: a damped high tone with a breath of noise.
std::vector<float> click() {
    std::vector<float> out(samplesFor(0.04f));
    Noise noise(0x434c4b21u);
    Lowpass soften;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float tone = std::sin(2.0f * kPi * 1800.0f * t) * envelope(t, 0.0005f, 0.006f);
        out[i] = soften.process(tone + 0.3f * noise.next() * envelope(t, 0.0f, 0.002f), 4000.0f);
    }
    finish(out, 0.35f);
    return out;
}

bool writeClip(const SoundClip& clip, const std::string& path) {
    SF_INFO info{};
    info.samplerate = clip.rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "levelgen: could not write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // Our own rounding, so the bytes never depend on the library's conversion.
    std::vector<short> pcm(clip.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        const float s = std::clamp(clip.samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<short>(std::lround(s * 32767.0f));
    }
    const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(pcm.size())) {
        std::fprintf(stderr, "levelgen: could not write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::vector<SoundClip> synthesizeSounds() {
    std::vector<SoundClip> clips;
    clips.push_back({"wind.wav", wind(), kWindRate});
    clips.push_back({"step.wav", step()});
    clips.push_back({"jump.wav", jump()});
    clips.push_back({"land.wav", land()});
    clips.push_back({"crash.wav", crash()});
    clips.push_back({"splash.wav", splash()});
    clips.push_back({"win.wav", win()});
    clips.push_back({"click.wav", click()});
    return clips;
}

bool writeSounds(const std::string& folder) {
    bool ok = true;
    for (const SoundClip& clip : synthesizeSounds()) {
        ok = writeClip(clip, folder + "/" + clip.name) && ok;
    }
    return ok;
}

}  // namespace quarn::levelgen
