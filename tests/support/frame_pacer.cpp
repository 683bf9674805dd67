/*
 * Paces scene updates one frame at a time. next picks each frame's time, either fixed or drawn
 * from the seeded distribution. frame advances the scene by that time and moves the input clock.
 * play repeats frames until a total is reached, passing its shortened last time to frame through
 * pending.
 */
#include "tests/support/frame_pacer.h"

#include <GL/glew.h>

#include <cmath>

#include "app/shell.h"

namespace quarn::test {

FramePacer::FramePacer(double frameTime) : FramePacer(frameTime, frameTime, 0) {}

FramePacer::FramePacer(double shortest, double longest, uint32_t seed)
    : shortest(shortest), longest(longest), random(seed), spread(shortest, longest) {}

double FramePacer::next() {
    if (pending >= 0.0) {
        const double time = pending;
        pending = -1.0;
        return time;
    }
    return shortest == longest ? shortest : spread(random);
}

int FramePacer::frame(scene::Scene& scene, const std::function<void()>& afterEachStep) {
    glUseProgram(mainShader->program);
    const double time = next();
    clock += time;
    return scene.advance(time, afterEachStep, clock);
}

double FramePacer::play(scene::Scene& scene, double seconds, const std::function<bool()>& stop,
                        const std::function<void()>& afterEachStep) {
    // A nanosecond short of the end counts as there: sums of frame times round.
    constexpr double kTolerance = 1.0e-9;
    double played = 0.0;
    while (seconds - played > kTolerance) {
        double time = next();
        if (time > seconds - played) {
            time = seconds - played;
        }
        // frame calls next itself, so pending hands it the time already drawn and clamped here.
        // This way each frame takes exactly one value from the seeded sequence.
        pending = time;
        frame(scene, afterEachStep);
        played += time;
        if (stop && stop()) {
            break;
        }
    }
    return played;
}

std::string FramePacer::name() const {
    if (shortest != longest) {
        return "jitter";
    }
    // A frame time of 1/60 s gives a rounded 1.0 / shortest of 60, so the name is "60fps".
    return std::to_string(static_cast<int>(std::lround(1.0 / shortest))) + "fps";
}

}  // namespace quarn::test
