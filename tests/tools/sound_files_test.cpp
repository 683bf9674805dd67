// The generated sounds as the game reads them (libsndfile): every file there, mono and
// small, one-shots that start and end quietly, and a wind that loops without a click.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kOneShots[] = {"step.wav", "jump.wav", "land.wav", "crash.wav",
                                 "splash.wav", "win.wav", "click.wav"};

struct Clip {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
};

Clip readClip(const std::string& name) {
    const fs::path path = fs::path(QUARN_ASSET_DIR) / "Sound" / name;
    Clip clip;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) {
        return clip;
    }
    clip.rate = info.samplerate;
    clip.channels = info.channels;
    clip.samples.resize(static_cast<size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_float(file, clip.samples.data(), info.frames), info.frames) << path;
    sf_close(file);
    return clip;
}

double rms(const std::vector<float>& s, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        sum += static_cast<double>(s[i]) * s[i];
    }
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(SoundFiles, AreMonoSmallAndNeitherClickOnNorOff) {
    size_t bytes = 0;
    for (const char* name : kOneShots) {
        const Clip clip = readClip(name);
        ASSERT_FALSE(clip.samples.empty()) << name;
        EXPECT_EQ(clip.channels, 1) << name;  // only mono sources are placed in the world
        EXPECT_EQ(clip.rate, 22050) << name;
        // Audible, not clipped, and silent at the very end.
        const float peak = std::fabs(*std::max_element(clip.samples.begin(), clip.samples.end(),
                                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LT(peak, 0.95f) << name;
        EXPECT_LT(std::fabs(clip.samples.back()), 1e-3f) << name;
        bytes += fs::file_size(fs::path(QUARN_ASSET_DIR) / "Sound" / name);
    }
    bytes += fs::file_size(fs::path(QUARN_ASSET_DIR) / "Sound/wind.wav");
    EXPECT_LT(bytes, 512u * 1024u);  // loaded at start-up with everything else
}

TEST(SoundFiles, WindLoopsWithoutAStep) {
    const Clip wind = readClip("wind.wav");
    ASSERT_GT(wind.samples.size(), 22050u);
    EXPECT_EQ(wind.channels, 1);
    const std::vector<float>& s = wind.samples;
    // The jump from the last sample back to the first is no bigger than the wind's ordinary
    // sample-to-sample changes.
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) {
        steps.push_back(std::fabs(s[i] - s[i - 1]));
    }
    std::sort(steps.begin(), steps.end());
    const float usual = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(s.front() - s.back()), usual);
    // Nor does the level jump: the last and the first 50 ms are about as loud.
    const size_t window = 1102;
    const double head = rms(s, 0, window);
    const double tail = rms(s, s.size() - window, window);
    EXPECT_GT(head, 0.02);
    EXPECT_NEAR(head / tail, 1.0, 0.35);
}

}  // namespace
