/*
 * Tracks one run's gate splits. pass() stores each gate's clock step and compares it with the best
 * run's split at the same index. It also starts the display countdown that step() ages and shown()
 * reads. finish() measures the last segment.
 */
#include "trial/run_splits.h"

namespace quarn::trial {

void RunSplits::reset() {
    gateSteps.clear();
    gateDifferences.clear();
    shownFor = 0;
}

uint32_t RunSplits::pass(uint32_t steps, const std::vector<uint32_t>& best) {
    const uint32_t from = gateSteps.empty() ? 0 : gateSteps.back();
    const size_t gate = gateSteps.size();
    gateSteps.push_back(steps);
    std::optional<int32_t> difference;
    if (gate < best.size()) {
        // Negative means ahead: 590 against a best of 600 gives -10.
        difference = static_cast<int32_t>(steps) - static_cast<int32_t>(best[gate]);
    }
    gateDifferences.push_back(difference);
    shownFor = difference ? kSplitShownSteps : 0;
    return steps > from ? steps - from : 0;
}

uint32_t RunSplits::finish(uint32_t steps) const {
    const uint32_t from = gateSteps.empty() ? 0 : gateSteps.back();
    return steps > from ? steps - from : 0;
}

void RunSplits::step() {
    if (shownFor > 0) {
        --shownFor;
    }
}

std::optional<int32_t> RunSplits::shown() const {
    if (shownFor == 0 || gateDifferences.empty()) {
        return std::nullopt;
    }
    return gateDifferences.back();
}

}  // namespace quarn::trial
