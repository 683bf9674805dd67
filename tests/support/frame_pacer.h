// Plays a Scene the way the frame loop does, one frame at a time, at a fixed frame time or
// at times drawn from a range with a fixed seed (a jittery software frame). Owned by the
// test that plays; holds no scene objects.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "scene/scene.h"

namespace quarn::test {

class FramePacer {
public:
    // Every frame lasts frameTime seconds.
    explicit FramePacer(double frameTime);
    // Each frame lasts between shortest and longest seconds, drawn evenly; one seed gives
    // one sequence.
    FramePacer(double shortest, double longest, uint32_t seed);

    // The next frame's time, in seconds.
    double next();
    // One frame of the game loop's update on scene, with the main program current: the
    // fixed steps for the next frame time (see Scene::advance), each acting on the keys as
    // they were at its time on the pacer's clock. Returns the steps run.
    int frame(scene::Scene& scene, const std::function<void()>& afterEachStep = nullptr);
    // Frames until exactly seconds have passed (the last frame is cut short) or until stop
    // returns true after a frame. Returns the seconds played.
    double play(scene::Scene& scene, double seconds, const std::function<bool()>& stop = nullptr,
                const std::function<void()>& afterEachStep = nullptr);

    // For test names and messages: "60fps", or "jitter".
    std::string name() const;
    // The input clock as the frames have moved it (seconds from 0): the end of the last
    // frame, where a key stamped now is first acted on by the next frame's steps.
    double now() const { return clock; }

private:
    double shortest = 0.0;
    double longest = 0.0;
    std::mt19937 random;
    std::uniform_real_distribution<double> spread;
    double pending = -1.0;  // a frame time set by play for its last frame; negative: none
    double clock = 0.0;     // seconds of frames played
};

}  // namespace quarn::test
