// The game's sound rendered without a device, through OpenAL Soft's loopback output: a
// scripted run on the generated level (stand, walk, stand, jump, land, walk into a rock),
// where sounds are placed, missing or damaged files, and muting.
//
// The wind plays all the time, so every check looks at what the events add: the same frames
// are rendered a second time with no events (the same wind, the same listener) and the two
// recordings are subtracted.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/plome.h"
#include "sound/sound_player.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using scene::GameEvent;
using scene::GameEventType;

constexpr int kRate = sound::SoundPlayer::kLoopbackRate;
constexpr int kFramesPerUpdate = kRate / 60;  // one 60 Hz update's worth of stereo frames
// Window RMS of what the events add: above kLoud a sound is clearly playing, below kQuiet
// nothing is (the two renderings of the wind alone differ by rounding at most).
constexpr double kLoud = 0.01;
constexpr double kQuiet = 1e-4;

// What the frame loop hands the player in one frame.
struct FrameInput {
    std::vector<GameEvent> events;
    sound::Listener listener;
    float heroHeight = 0.0f;
};

struct RenderOptions {
    bool withEvents = true;
    bool muted = false;
    // The volumes' shares: of everything, of the events, of the wind.
    float all = 1.0f;
    float effects = 1.0f;
    float wind = 1.0f;
};

RenderOptions atVolumes(float all, float effects, float wind) {
    RenderOptions options;
    options.all = all;
    options.effects = effects;
    options.wind = wind;
    return options;
}

// Feeds a fresh loopback player frame by frame, as the frame loop does, and records its mix
// (interleaved stereo). Players are used one at a time: each makes its own context current.
std::vector<float> render(const std::vector<FrameInput>& frames, RenderOptions options = {}) {
    sound::SoundPlayer player(sound::Output::Loopback);
    EXPECT_TRUE(player.isActive());
    player.setMuted(options.muted);
    player.setVolumes(options.all, options.effects, options.wind);
    const std::vector<GameEvent> none;
    std::vector<float> out(frames.size() * kFramesPerUpdate * 2);
    for (size_t i = 0; i < frames.size(); ++i) {
        player.play(options.withEvents ? frames[i].events : none, frames[i].listener, frames[i].heroHeight);
        player.render(out.data() + i * kFramesPerUpdate * 2, kFramesPerUpdate);
    }
    return out;
}

// RMS per update window of (a - b), over both channels or one (0 left, 1 right).
std::vector<double> windowRms(const std::vector<float>& a, const std::vector<float>& b, int channel = -1) {
    std::vector<double> rms(a.size() / (kFramesPerUpdate * 2));
    for (size_t w = 0; w < rms.size(); ++w) {
        double sum = 0.0;
        int count = 0;
        for (int f = 0; f < kFramesPerUpdate; ++f) {
            for (int c = 0; c < 2; ++c) {
                if (channel >= 0 && c != channel) {
                    continue;
                }
                const size_t i = (w * kFramesPerUpdate + f) * 2 + c;
                const double d = static_cast<double>(a[i]) - b[i];
                sum += d * d;
                ++count;
            }
        }
        rms[w] = std::sqrt(sum / count);
    }
    return rms;
}

double energy(const std::vector<double>& rms, size_t first, size_t last) {
    double sum = 0.0;
    for (size_t i = first; i < last && i < rms.size(); ++i) {
        sum += rms[i] * rms[i];
    }
    return sum;
}

class SoundRunTest : public test::SceneTest {
protected:
    // One update at 60 Hz and what the frame loop would hand the player after it.
    void update() {
        step(1.0f / 60.0f);
        FrameInput frame;
        frame.events = level->events;
        frame.listener = {level->camera->eye, level->camera->direction, level->camera->up};
        frame.heroHeight = level->player->getPosition().y;
        level->events.clear();
        frames.push_back(frame);
    }
    void hold(std::initializer_list<int> held, float seconds) {
        keys.releaseAll();
        for (int key : held) {
            keys.press(key);
        }
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0f)); ++i) {
            update();
        }
    }
    // The first update that recorded an event of this type, at or after `from`.
    size_t firstEvent(GameEventType type, size_t from = 0) const {
        for (size_t i = from; i < frames.size(); ++i) {
            for (const GameEvent& event : frames[i].events) {
                if (event.type == type) {
                    return i;
                }
            }
        }
        return frames.size();
    }

    std::vector<FrameInput> frames;
};

TEST_F(SoundRunTest, AScriptedRunSoundsWhereAndWhenThingsHappen) {
    hold({}, 1.0f);
    const size_t walkFrom = frames.size();
    hold({GLFW_KEY_UP}, 2.0f);
    const size_t walkTo = frames.size();
    hold({}, 1.0f);
    const size_t standTo = frames.size();
    hold({GLFW_KEY_UP}, 1.0f / 60.0f);
    hold({GLFW_KEY_SPACE}, 0.5f);
    hold({}, 1.5f);
    // In front of a rock, 3.5 m behind it on the track; walking on ends the run there.
    const vec3 spot = test::spotFacingARock(levelgen::levelLayout());
    ASSERT_NE(spot, vec3(0.0f));
    level->player->controller->setPosition(physics::ExtendedVec3(spot.x, spot.y, spot.z));
    hold({}, 0.5f);
    const size_t rockFrom = frames.size();
    hold({GLFW_KEY_UP}, 1.5f);
    ASSERT_TRUE(level->gameOver);

    const std::vector<float> heard = render(frames);
    const std::vector<float> windOnly = render(frames, {false, false});
    const std::vector<double> added = windowRms(heard, windOnly);
    auto quietBetween = [&](size_t first, size_t last) {
        return *std::max_element(added.begin() + first, added.begin() + last);
    };

    // Standing: nothing but the wind. Walking: a crunch in the frame of every step.
    EXPECT_LT(quietBetween(0, walkFrom), kQuiet);
    int steps = 0;
    for (size_t i = walkFrom; i < walkTo; ++i) {
        if (firstEvent(GameEventType::Step, i) == i) {
            ++steps;
            EXPECT_GT(added[i], kLoud) << "step in update " << i;
        }
    }
    EXPECT_GE(steps, 3);
    EXPECT_GT(energy(added, walkFrom, walkTo), 20.0 * kLoud * kLoud);
    // A step rings for under 0.2 s; the rest of the standing is quiet again.
    EXPECT_LT(quietBetween(walkTo + 15, standTo), kQuiet);

    // Jump, landing and crash start in the frame whose update recorded them, out of silence.
    const size_t jump = firstEvent(GameEventType::Jump, standTo);
    const size_t land = firstEvent(GameEventType::Land, jump);
    const size_t crash = firstEvent(GameEventType::Crash, rockFrom);
    ASSERT_LT(land, frames.size());
    ASSERT_LT(crash, frames.size());
    for (size_t at : {jump, land, crash}) {
        EXPECT_LT(added[at - 1], kQuiet) << "update " << at;
        EXPECT_GT(added[at], kLoud) << "update " << at;
    }
    std::printf("added RMS: step %.3f, jump %.3f, landing %.3f at %.1f m/s, crash %.3f\n",
                added[firstEvent(GameEventType::Step)], added[jump], added[land],
                static_cast<double>(frames[land].events[0].speed), added[crash]);

    // Muted: nothing at all, not even the wind.
    const std::vector<float> muted = render(frames, {true, true});
    float loudest = 0.0f;
    for (float sample : muted) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    EXPECT_LT(loudest, 1e-6f);
}

// A sound from one point in the world, heard by a listener at the origin facing -z.
struct PlacementCase {
    const char* what;
    GameEventType type;
    vec3 position;
    // The right channel's share of the energy lies between these.
    double rightShareAtLeast;
    double rightShareAtMost;
};

const PlacementCase kPlacementCases[] = {
    {"step to the right", GameEventType::Step, {6.0f, 0.0f, 0.0f}, 0.7, 1.0},
    {"step to the left", GameEventType::Step, {-6.0f, 0.0f, 0.0f}, 0.0, 0.3},
    {"crash ahead", GameEventType::Crash, {0.0f, 0.0f, -8.0f}, 0.45, 0.55},
    // The win and the clicks come from everywhere, wherever they were recorded.
    {"win", GameEventType::Win, {30.0f, 0.0f, 0.0f}, 0.45, 0.55},
    {"click", GameEventType::Toggle, {30.0f, 0.0f, 0.0f}, 0.45, 0.55},
};

// One event at the start of a short quiet stretch.
std::vector<FrameInput> oneEvent(GameEventType type, const vec3& position, float speed = 0.0f) {
    std::vector<FrameInput> frames(40);
    frames[0].events.push_back({type, position, speed});
    return frames;
}

class SoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("QUARN_ASSET_DIR");
        ASSERT_NE(assets, nullptr);
        ASSERT_EQ(chdir(assets), 0);
    }
};

// The whole energy of a over that of b, in dB.
double energyDb(const std::vector<float>& a, const std::vector<float>& b) {
    const std::vector<float> silence(a.size(), 0.0f);
    const std::vector<double> rmsA = windowRms(a, silence);
    const std::vector<double> rmsB = windowRms(b, silence);
    return 10.0 * std::log10(energy(rmsA, 0, rmsA.size()) / energy(rmsB, 0, rmsB.size()));
}

float loudestSample(const std::vector<float>& heard) {
    float loudest = 0.0f;
    for (float sample : heard) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    return loudest;
}

// The settings' volumes: everything at 0 % is silence and at 50 % about 6 dB down; the
// effects' volume lowers a crash and leaves the wind, the wind's the wind and not the crash.
TEST_F(SoundFilesTest, TheVolumesScaleWhatIsHeard) {
    const std::vector<FrameInput> crash = oneEvent(GameEventType::Crash, {0.0f, 0.0f, -8.0f});
    const std::vector<FrameInput> quiet(crash.size());
    const std::vector<float> full = render(crash);
    const std::vector<float> fullWind = render(quiet);

    EXPECT_LT(loudestSample(render(crash, atVolumes(0.0f, 1.0f, 1.0f))), 1e-6f);
    EXPECT_NEAR(energyDb(render(crash, atVolumes(0.5f, 1.0f, 1.0f)), full), -6.02, 0.3);

    // The crash alone: what it adds to the wind at the same volumes.
    const auto added = [&](const RenderOptions& options) {
        const std::vector<float> heard = render(crash, options);
        const std::vector<float> wind = render(quiet, options);
        std::vector<float> difference(heard.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            difference[i] = heard[i] - wind[i];
        }
        return difference;
    };
    const std::vector<float> fullCrash = added(RenderOptions());
    EXPECT_NEAR(energyDb(added(atVolumes(1.0f, 0.5f, 1.0f)), fullCrash), -6.02, 0.3);
    EXPECT_NEAR(energyDb(render(quiet, atVolumes(1.0f, 0.5f, 1.0f)), fullWind), 0.0, 0.05);
    EXPECT_LT(loudestSample(render(quiet, atVolumes(1.0f, 1.0f, 0.0f))), 1e-6f);
    EXPECT_NEAR(energyDb(added(atVolumes(1.0f, 1.0f, 0.0f)), fullCrash), 0.0, 0.05);
    EXPECT_NEAR(energyDb(render(quiet, atVolumes(1.0f, 1.0f, 0.5f)), fullWind), -6.02, 0.3);
}

TEST_F(SoundFilesTest, HeroAndRockSoundsArePlacedWinAndClicksComeFromEverywhere) {
    const std::vector<FrameInput> quiet(40);
    const std::vector<float> wind = render(quiet);
    for (const PlacementCase& c : kPlacementCases) {
        const std::vector<float> heard = render(oneEvent(c.type, c.position));
        const double left = energy(windowRms(heard, wind, 0), 0, 40);
        const double right = energy(windowRms(heard, wind, 1), 0, 40);
        ASSERT_GT(left + right, 0.0) << c.what;
        EXPECT_GE(right / (left + right), c.rightShareAtLeast) << c.what;
        EXPECT_LE(right / (left + right), c.rightShareAtMost) << c.what;
    }
    // Farther is fainter; a harder landing is louder; the wind rises with the hero.
    auto loudness = [&](const std::vector<FrameInput>& frames) {
        return energy(windowRms(render(frames), wind), 0, 40);
    };
    EXPECT_GT(loudness(oneEvent(GameEventType::Step, {0.0f, 0.0f, -8.0f})),
              4.0 * loudness(oneEvent(GameEventType::Step, {0.0f, 0.0f, -40.0f})));
    EXPECT_GT(loudness(oneEvent(GameEventType::Land, {0.0f, 0.0f, -8.0f}, 25.0f)),
              4.0 * loudness(oneEvent(GameEventType::Land, {0.0f, 0.0f, -8.0f}, 3.0f)));
    std::vector<FrameInput> high(40);
    for (FrameInput& frame : high) {
        frame.heroHeight = 8.0f;
    }
    const std::vector<double> windLow = windowRms(wind, std::vector<float>(wind.size(), 0.0f));
    const std::vector<double> windHigh = windowRms(render(high), std::vector<float>(wind.size(), 0.0f));
    EXPECT_GT(energy(windHigh, 0, 40), 1.4 * energy(windLow, 0, 40));
    EXPECT_LT(energy(windHigh, 0, 40), 4.0 * energy(windLow, 0, 40));
}

TEST_F(SoundFilesTest, AMissingOrDamagedFileIsNamedOnceAndOnlyThatSoundIsSilent) {
    const fs::path original = fs::current_path();
    const fs::path copy = fs::temp_directory_path() / ("quarn_sound_test_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    fs::copy(original / "Sound", copy / "Sound");
    fs::remove(copy / "Sound/jump.wav");
    std::ofstream(copy / "Sound/land.wav", std::ios::trunc) << "RIFF, but nothing a sound file holds";
    ASSERT_EQ(chdir(copy.c_str()), 0);

    testing::internal::CaptureStderr();
    { sound::SoundPlayer player(sound::Output::Loopback); }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_NE(errors.find("Sound/jump.wav"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Sound/land.wav"), std::string::npos) << errors;

    const std::vector<float> wind = render(std::vector<FrameInput>(40));
    auto added = [&](GameEventType type) {
        return energy(windowRms(render(oneEvent(type, {0.0f, 0.0f, -8.0f}, 20.0f)), wind), 0, 40);
    };
    EXPECT_EQ(added(GameEventType::Jump), 0.0);
    EXPECT_EQ(added(GameEventType::Land), 0.0);
    EXPECT_GT(added(GameEventType::Step), kLoud * kLoud);
    EXPECT_GT(added(GameEventType::Crash), kLoud * kLoud);

    ASSERT_EQ(chdir(original.c_str()), 0);
    fs::remove_all(copy);
}

// Loudness as a listener judges it: the loudest 50 ms of a recording's RMS, in dBFS, over
// both channels of (a - b).
constexpr int kLoudnessWindow = kRate / 20;  // frames: 50 ms

double loudestDb(const std::vector<float>& a, const std::vector<float>& b) {
    double loudest = 0.0;
    for (size_t first = 0; first + kLoudnessWindow * 2 <= a.size(); first += kLoudnessWindow / 2 * 2) {
        double sum = 0.0;
        for (size_t i = first; i < first + kLoudnessWindow * 2; ++i) {
            const double d = static_cast<double>(a[i]) - (b.empty() ? 0.0 : b[i]);
            sum += d * d;
        }
        loudest = std::max(loudest, std::sqrt(sum / (kLoudnessWindow * 2)));
    }
    return 20.0 * std::log10(std::max(loudest, 1e-9));
}

// Where the chase camera hears the hero from: about 8.6 m ahead.
const vec3 kHeroAhead(0.0f, 0.0f, -8.6f);

// The mix tells the events apart: the crash and the splash stand clearly above a step (by
// 6 dB or more), a landing follows the fall, and the loudest moment of the game (a crash
// over the wind) peaks near -3 dBFS without clipping.
TEST_F(SoundFilesTest, CrashAndSplashStandAboveStepsAndTheLoudestPeaksNearMinus3Dbfs) {
    const std::vector<float> wind = render(std::vector<FrameInput>(60));
    auto loudness = [&](GameEventType type, float speed = 0.0f) {
        return loudestDb(render([&] {
            std::vector<FrameInput> frames(60);
            frames[0].events.push_back({type, kHeroAhead, speed});
            return frames;
        }()), wind);
    };
    const double step = loudness(GameEventType::Step);
    const double crash = loudness(GameEventType::Crash);
    const double splash = loudness(GameEventType::Splash);
    const double hardLanding = loudness(GameEventType::Land, 25.0f);
    const double softLanding = loudness(GameEventType::Land, 4.0f);
    EXPECT_GE(crash - step, 6.0) << "crash " << crash << " dB, step " << step << " dB";
    EXPECT_GE(splash - step, 6.0) << "splash " << splash << " dB, step " << step << " dB";
    EXPECT_GT(hardLanding - softLanding, 6.0);
    EXPECT_LT(hardLanding, std::min(crash, splash));

    std::vector<FrameInput> crashFrames(60);
    crashFrames[0].events.push_back({GameEventType::Crash, kHeroAhead, 0.0f});
    std::vector<FrameInput> splashFrames(60);
    splashFrames[0].events.push_back({GameEventType::Splash, kHeroAhead, 0.0f});
    float peak = 0.0f;
    for (const std::vector<float>& heard : {render(crashFrames), render(splashFrames)}) {
        for (float sample : heard) {
            peak = std::max(peak, std::fabs(sample));
        }
    }
    const double peakDb = 20.0 * std::log10(peak);
    EXPECT_GT(peakDb, -5.0);
    EXPECT_LT(peakDb, -1.0);  // headroom: no clipping
}

// The wind's envelope (50 ms RMS) over half a minute: no lag between 1 and 10 s brings the
// same gusts round again (a 4 s loop with one gust correlates at about 0.4), and the two
// ears hear different wind, not one mono bed.
TEST_F(SoundFilesTest, TheWindHasNoAudiblePeriodAndIsWideNotMono) {
    const int seconds = 30;
    const std::vector<float> wind = render(std::vector<FrameInput>(static_cast<size_t>(seconds) * 60));
    const size_t windows = wind.size() / (kLoudnessWindow * 2);
    std::vector<double> envelope(windows);
    double left2 = 0.0;
    double right2 = 0.0;
    double leftRight = 0.0;
    for (size_t w = 0; w < windows; ++w) {
        double sum = 0.0;
        for (size_t f = w * kLoudnessWindow; f < (w + 1) * kLoudnessWindow; ++f) {
            const double l = wind[2 * f];
            const double r = wind[2 * f + 1];
            sum += l * l + r * r;
            left2 += l * l;
            right2 += r * r;
            leftRight += l * r;
        }
        envelope[w] = std::sqrt(sum / (2 * kLoudnessWindow));
    }
    double mean = 0.0;
    for (double e : envelope) {
        mean += e / static_cast<double>(windows);
    }
    double variance = 0.0;
    for (double& e : envelope) {
        e -= mean;
        variance += e * e;
    }
    double worst = -1.0;
    size_t worstLag = 0;
    for (size_t lag = 20; lag <= 200; ++lag) {  // 1 to 10 s in 50 ms windows
        double sum = 0.0;
        for (size_t w = 0; w + lag < windows; ++w) {
            sum += envelope[w] * envelope[w + lag];
        }
        const double correlation = sum / variance * static_cast<double>(windows) / static_cast<double>(windows - lag);
        if (correlation > worst) {
            worst = correlation;
            worstLag = lag;
        }
    }
    EXPECT_LT(worst, 0.25) << "the gusts come round again after " << static_cast<double>(worstLag) * 0.05 << " s";
    EXPECT_LT(leftRight / std::sqrt(left2 * right2), 0.8) << "left and right carry the same wind";
}

// Steps come a little from left and right in turn, as feet do, while the hero is straight
// ahead; each stays near the middle.
TEST_F(SoundFilesTest, StepsAlternateALittleLeftAndRight) {
    std::vector<FrameInput> frames(60);
    frames[0].events.push_back({GameEventType::Step, kHeroAhead, 0.0f});
    frames[30].events.push_back({GameEventType::Step, kHeroAhead, 0.0f});
    const std::vector<FrameInput> quiet(60);
    const std::vector<float> wind = render(quiet);
    const std::vector<float> heard = render(frames);
    double shares[2] = {};
    for (int s = 0; s < 2; ++s) {
        const double left = energy(windowRms(heard, wind, 0), s * 30, s * 30 + 30);
        const double right = energy(windowRms(heard, wind, 1), s * 30, s * 30 + 30);
        ASSERT_GT(left + right, 0.0);
        shares[s] = right / (left + right);
        EXPECT_NEAR(shares[s], 0.5, 0.2) << "step " << s;
    }
    EXPECT_GT(std::fabs(shares[0] - shares[1]), 0.04) << shares[0] << " then " << shares[1];
    EXPECT_LT((shares[0] - 0.5) * (shares[1] - 0.5), 0.0) << "both steps on one side";
}

}  // namespace
}  // namespace quarn
