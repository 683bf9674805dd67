// The game's sounds, synthesized from seeded noise, filters, envelopes and a few tones, and
// written as 16-bit mono WAV files into the asset folder's Sound/. Same bytes on every run.
#pragma once

#include <string>
#include <vector>

namespace quarn::levelgen {

// Samples per second of every sound file but the wind: plenty for snow and a short tune.
constexpr int kSoundRate = 22050;
// The wind's rate: a low roar, so half the rate keeps its long loop small.
constexpr int kWindRate = kSoundRate / 2;

struct SoundClip {
    const char* name = "";      // file name under Sound/
    std::vector<float> samples;  // mono, -1..1
    int rate = kSoundRate;       // samples per second
};

// Every sound the game plays, in a fixed order: wind (a seamless loop), step, jump, land,
// crash, splash, win, click.
std::vector<SoundClip> synthesizeSounds();

// Writes every clip into folder (which must exist). Prints and returns false on failure.
bool writeSounds(const std::string& folder);

}  // namespace quarn::levelgen
