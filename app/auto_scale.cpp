#include "app/auto_scale.h"

#include <algorithm>

namespace quarn {

namespace {

// A frame's cost at scale to, from its cost at scale from: the 3-D passes fill pixels, and a
// software renderer's time goes with the pixels filled.
double scaledCost(double cost, float from, float to) {
    const double ratio = static_cast<double>(to) / static_cast<double>(from);
    return cost * ratio * ratio;
}

}  // namespace

AutoScale::AutoScale() {
    restart();
}

void AutoScale::restart() {
    step = kStartStep;
    frames.clear();
    windowSum = 0.0;
    sinceChange = 0.0;
    changedOnce = false;
    changeCount = 0;
    lastWentUp = false;
    costBeforeUp = 0.0;
    ceiling = kSteps.size() - 1;
    ceilingCost = 0.0;
}

double AutoScale::medianOfNewest(std::size_t count) {
    sorted.assign(frames.end() - static_cast<std::ptrdiff_t>(count), frames.end());
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

void AutoScale::moveTo(std::size_t newStep) {
    step = newStep;
    frames.clear();
    windowSum = 0.0;
    sinceChange = 0.0;
    changedOnce = true;
    ++changeCount;
}

bool AutoScale::frameTook(double seconds) {
    if (!(seconds > 0.0)) {
        return false;
    }
    sinceChange += seconds;
    frames.push_back(seconds);
    windowSum += seconds;
    // Only the last second: drop the oldest while what is left still covers it.
    while (frames.size() > 1 && windowSum - frames.front() >= kWindow) {
        windowSum -= frames.front();
        frames.pop_front();
    }
    if (windowSum < kWindow || (changedOnce && sinceChange < kHoldSeconds)) {
        return false;
    }
    const double cost = medianOfNewest(frames.size());
    const float now = kSteps[step];

    // A step left as too slow may be tried again once the one below it has grown cheaper.
    if (step == ceiling && ceiling + 1 < kSteps.size() && cost <= kRetryGain * ceilingCost) {
        ceiling = kSteps.size() - 1;
    }

    if (cost > kBudget && step > 0) {
        // The second's median crosses the budget once half its frames are slower: the
        // newer half alone says how much slower, and so how far down to go.
        const double recent = std::max(cost, medianOfNewest((frames.size() + 1) / 2));
        std::size_t down = 0;
        for (std::size_t i = step; i-- > 0;) {
            if (scaledCost(recent, now, kSteps[i]) <= kDownFill * kBudget) {
                down = i;
                break;
            }
        }
        // The step just tried on the way up did not hold: the one below it is the ceiling
        // until the frame there costs clearly less than it did.
        if (lastWentUp) {
            ceiling = step - 1;
            ceilingCost = costBeforeUp;
        }
        lastWentUp = false;
        moveTo(down);
        return true;
    }
    if (step < ceiling && scaledCost(cost, now, kSteps[step + 1]) <= kUpFill * kBudget) {
        lastWentUp = true;
        costBeforeUp = cost;
        moveTo(step + 1);
        return true;
    }
    // The step held its first second: it is no longer on trial.
    lastWentUp = false;
    return false;
}

}  // namespace quarn
