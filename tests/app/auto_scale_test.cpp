// Auto's controller fed the frame times a machine gives at each scale, as the loop measures
// them: it settles, holds still while the cost holds, and a doubled cost moves it once.
#include "app/auto_scale.h"
#include "app/quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace quarn {
namespace {

// A machine's frame at a scale: a fixed part (the overlay, the update) and a part that
// goes with the pixels; seconds. jitter is each frame's spread, a share either way.
struct Machine {
    double fixed = 0.003;
    double wholeWindow = 0.1;  // the pixels' part at scale 1
    double jitter = 0.0;
    // A step that costs this many times the model's (a cost the pixels do not predict).
    float odd = 0.0f;
    double oddFactor = 1.0;

    double frame(float scale) const {
        const double s = static_cast<double>(scale);
        double cost = fixed + wholeWindow * s * s;
        if (scale == odd) {
            cost *= oddFactor;
        }
        return cost;
    }
};

// The scale after each frame of running seconds of game on machine, the controller being fed
// the frame the machine gives at the scale it holds.
struct Played {
    std::vector<float> scales;
    std::vector<double> frames;
    int changes = 0;
};
Played run(AutoScale& controller, const Machine& machine, double seconds, uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(-machine.jitter, machine.jitter);
    Played result;
    double clock = 0.0;
    while (clock < seconds) {
        const double frame = machine.frame(controller.scale()) * (1.0 + spread(random));
        clock += frame;
        result.changes += controller.frameTook(frame) ? 1 : 0;
        result.scales.push_back(controller.scale());
        result.frames.push_back(frame);
    }
    return result;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct SettleCase {
    const char* name;
    Machine machine;
    float settled;         // the scale it ends on
    float afterDoubling;   // and after the cost doubles: one change (or none at the bottom)
};
const SettleCase kSettleCases[] = {
    // A card's worth of pixels: the whole window fits, and still fits at 0.75 when doubled.
    {"fast", {0.003, 0.027}, 1.0f, 0.75f},
    {"llvmpipe 800 x 600", {0.003, 0.06}, 0.625f, 0.5f},
    {"slow", {0.003, 0.1}, 0.625f, 0.4f},
    // 1920 x 1080 on two threads: the lowest step, and nothing lower to go to.
    {"llvmpipe 1920 x 1080", {0.004, 0.24}, 0.4f, 0.4f},
    // Frames that scatter by a fifth either way: the median of the second holds still.
    {"jittery", {0.003, 0.05, 0.2}, 0.75f, 0.5f},
};

TEST(AutoScaleTest, SettlesOnASteadyCostAndMovesOnceWhenItDoubles) {
    for (const SettleCase& c : kSettleCases) {
        SCOPED_TRACE(c.name);
        AutoScale controller;
        const Played settling = run(controller, c.machine, 20.0);
        EXPECT_FLOAT_EQ(controller.scale(), c.settled);
        EXPECT_LE(settling.changes, 3) << "it took too many steps to settle";
        // Settled: ten more seconds at the same cost change nothing, and the frame is within
        // the budget wherever there was room to get it there.
        const Played steady = run(controller, c.machine, 10.0, 2);
        EXPECT_EQ(steady.changes, 0);
        if (c.settled > AutoScale::kSteps.front()) {
            EXPECT_LE(medianOf(steady.frames), AutoScale::kBudget);
        }

        Machine doubled = c.machine;
        doubled.fixed *= 2.0;
        doubled.wholeWindow *= 2.0;
        const Played slower = run(controller, doubled, 20.0, 3);
        EXPECT_FLOAT_EQ(controller.scale(), c.afterDoubling);
        EXPECT_EQ(slower.changes, c.afterDoubling == c.settled ? 0 : 1);
        if (c.afterDoubling > AutoScale::kSteps.front()) {
            // The frames after the change are within the budget again.
            const std::vector<double> after(slower.frames.end() - 50, slower.frames.end());
            EXPECT_LE(medianOf(after), AutoScale::kBudget);
        }
    }
}

// A change waits two seconds after the last and a whole second of frames at the new scale.
TEST(AutoScaleTest, NoTwoChangesWithinTwoSeconds) {
    AutoScale controller;
    // From 1.0 on a cheap machine the scale climbs step by step: each step is held.
    const Machine cheap{0.002, 0.01};
    double clock = 0.0;
    double lastChange = -1.0;
    bool firstDecision = true;
    int changes = 0;
    while (clock < 20.0) {
        const double frame = cheap.frame(controller.scale());
        clock += frame;
        if (controller.frameTook(frame)) {
            if (firstDecision) {
                // The first waits only for a second of frames.
                EXPECT_GE(clock, AutoScale::kWindow);
                EXPECT_LT(clock, AutoScale::kWindow + 0.05);
                firstDecision = false;
            } else {
                EXPECT_GE(clock - lastChange, AutoScale::kHoldSeconds - 1e-9);
            }
            lastChange = clock;
            ++changes;
        }
    }
    EXPECT_EQ(changes, 3);  // 0.625 up to 1.0
    EXPECT_FLOAT_EQ(controller.scale(), 1.0f);
}

// A step the pixels make look affordable but that is not (here 1.0, whose cost the model
// does not predict): tried once, left, and not tried again while nothing changes; tried
// again once the machine is clearly faster.
TEST(AutoScaleTest, AStepThatFailedOnTheWayUpIsNotTriedAgainAtAStandstill) {
    AutoScale controller;
    Machine machine{0.002, 0.03};
    machine.odd = 1.0f;
    machine.oddFactor = 1.6;  // 1.0 costs 51 ms where 0.875 costs 25 ms
    const Played first = run(controller, machine, 60.0);
    EXPECT_FLOAT_EQ(controller.scale(), 0.875f);
    int visits = 0;
    for (size_t i = 1; i < first.scales.size(); ++i) {
        visits += first.scales[i] == 1.0f && first.scales[i - 1] != 1.0f ? 1 : 0;
    }
    EXPECT_EQ(visits, 1);

    // A machine a third faster: 1.0 is worth another try, and now it holds.
    machine.wholeWindow *= 0.6;
    machine.fixed *= 0.6;
    machine.oddFactor = 1.0;
    run(controller, machine, 10.0);
    EXPECT_FLOAT_EQ(controller.scale(), 1.0f);
}

// Picking auto again starts from its first step with no memory of the last machine.
TEST(AutoScaleTest, RestartForgetsTheHistory) {
    AutoScale controller;
    run(controller, Machine{0.003, 0.24}, 10.0);
    ASSERT_FLOAT_EQ(controller.scale(), 0.4f);
    controller.restart();
    EXPECT_EQ(controller.stepIndex(), AutoScale::kStartStep);
    EXPECT_EQ(controller.changes(), 0);
    // Half a second of slow frames is not yet a second's median: nothing moves.
    EXPECT_EQ(run(controller, Machine{0.003, 0.24}, 0.5).changes, 0);
}

// What GL_RENDERER says on machines without a graphics card, and on some with one.
TEST(QualityTest, ASoftwareRendererIsKnownByItsName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},  // LLVM, not llvmpipe
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(namesSoftwareRenderer(c.renderer), c.software) << c.renderer;
    }
}

// At low's and medium's scales auto draws what they draw; every step blurs an even number of
// passes (the last pass writes the bloom texture) and the shadow map is low's up to 0.5.
TEST(QualityTest, AutoDrawsAsTheFixedLevelsDoAtTheirScales) {
    for (const Quality fixed : {Quality::Low, Quality::Medium, Quality::High}) {
        const QualityLevel& level = qualityLevel(fixed);
        const QualityLevel drawn = drawnLevel(Quality::Auto, level.renderScale);
        EXPECT_EQ(drawn.bloomPasses, level.bloomPasses) << level.name;
        EXPECT_EQ(drawn.shadowMapSize, level.shadowMapSize) << level.name;
        EXPECT_STREQ(drawn.name, "auto");
    }
    int lastPasses = 0;
    for (const float scale : AutoScale::kSteps) {
        const QualityLevel drawn = drawnLevel(Quality::Auto, scale);
        EXPECT_EQ(drawn.renderScale, scale);
        EXPECT_EQ(drawn.bloomPasses % 2, 0) << scale;
        EXPECT_GE(drawn.bloomPasses, lastPasses) << scale;
        lastPasses = drawn.bloomPasses;
        EXPECT_EQ(drawn.shadowMapSize, scale <= 0.5f ? 2048 : 4096) << scale;
    }
    EXPECT_EQ(renderSizeFor(0.4f, 1920), 768);
    EXPECT_EQ(renderSizeFor(0.4f, 1), 1);
    EXPECT_EQ(nextQuality(Quality::High), Quality::Auto);
    EXPECT_EQ(nextQuality(Quality::Auto), Quality::Low);
    EXPECT_EQ(qualityNamed("auto"), Quality::Auto);
}

}  // namespace
}  // namespace quarn
