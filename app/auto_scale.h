// The automatic quality's controller: picks the 3-D passes' scale, among a few fixed steps
// between 0.4 and 1.0 of the window, that keeps the frame within its budget, from the frame
// times the loop measures. No GL: it sees only seconds. Owned by the frame loop.
//
// The rule, over the frames of the last second at the scale now drawn (their median, so one
// slow frame, a resize or a level's first shadow map, moves nothing):
// - over the budget: down to the largest step whose frame (the newer half second's median),
//   scaled by its pixels, fits in kDownFill of the budget (several steps at once: a doubled
//   cost takes one change);
// - the next step up would still fit in kUpFill of the budget, scaled by its pixels: up one;
// - otherwise it stays. A change waits kHoldSeconds after the last one and a full second of
//   frames at the new scale. A step that was tried on the way up and left again as too slow
//   is not tried again until the frame at the step below it costs clearly less than it did
//   when the step was tried (kRetryGain): at a standstill the scale never goes back and forth.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <vector>

namespace quarn {

class AutoScale {
public:
    // The steps, in window sizes: low's 0.5 and medium's 0.75 among them.
    static constexpr std::array<float, 6> kSteps = {0.4f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
    // Where a start on auto begins: 0.625, about 40 % of high's pixels, near where a software
    // renderer settles at 800 x 600; the first second's median then moves it at once.
    static constexpr std::size_t kStartStep = 2;
    static constexpr double kBudget = 0.045;       // seconds a frame: 22 frames a second
    static constexpr double kWindow = 1.0;         // seconds of frames the median is taken over
    static constexpr double kHoldSeconds = 2.0;    // at least this long between two changes
    static constexpr double kDownFill = 0.85;      // a step down aims this far under the budget
    static constexpr double kUpFill = 0.8;         // a step up must predict this far under it
    static constexpr double kRetryGain = 0.8;      // a step left as too slow: the cost must fall to this share

    AutoScale();

    // Back to the start step with no history: the player has just chosen auto.
    void restart();

    // One frame that took seconds (the loop's own measure, from one frame's start to the
    // next); true when the scale changed with it.
    bool frameTook(double seconds);

    float scale() const { return kSteps[step]; }
    std::size_t stepIndex() const { return step; }
    // Changes since the start or the last restart.
    int changes() const { return changeCount; }

private:
    // The median of the newest count frames of the window, seconds.
    double medianOfNewest(std::size_t count);
    void moveTo(std::size_t newStep);

    std::size_t step = kStartStep;
    // The frames at the scale now drawn, oldest first, and their sum, seconds.
    std::deque<double> frames;
    double windowSum = 0.0;
    double sinceChange = 0.0;  // seconds since the last change
    bool changedOnce = false;
    int changeCount = 0;
    // The last change went up, from the step below with this frame cost (seconds), and the
    // step has not yet held for a second's median.
    bool lastWentUp = false;
    double costBeforeUp = 0.0;
    // The highest step that may be tried, and the frame cost at it (seconds) that must fall
    // by kRetryGain before the one above is tried again.
    std::size_t ceiling = kSteps.size() - 1;
    double ceilingCost = 0.0;
    std::vector<double> sorted;  // scratch for the median
};

}  // namespace quarn
