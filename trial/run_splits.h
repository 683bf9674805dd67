// The run's split times: the clock's steps at each gate a record run passes, how each compares
// with the best run's split at that gate, and the difference the timer shows for a while after
// a gate. Owned by the Scene, which hands it the gates as they are passed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quarn::trial {

// Steps a gate's difference stays under the timer: three seconds, long enough to read while
// running, gone well before the next gate (20-30 m on).
constexpr uint32_t kSplitShownSteps = 180;

class RunSplits {
public:
    // A new run: no gate passed, nothing shown.
    void reset();
    // The record run passed its next gate at the clock's step `steps`; best holds the best
    // run's splits (empty: there is none, and nothing is shown). The steps of the segment
    // this gate ends (from the gate before, or from the clock's start).
    uint32_t pass(uint32_t steps, const std::vector<uint32_t>& best);
    // The steps of the last segment (from the last gate passed) of a run won at `steps`.
    uint32_t finish(uint32_t steps) const;
    // One game step of a run in play: the shown difference ages.
    void step();

    // The steps at each gate passed so far, in order: what a record keeps.
    const std::vector<uint32_t>& times() const { return gateSteps; }
    // Each gate's difference to the best run's split there, steps (negative: ahead); none
    // where the best has no split.
    const std::vector<std::optional<int32_t>>& differences() const { return gateDifferences; }
    // The difference under the timer now; none when nothing is shown.
    std::optional<int32_t> shown() const;

private:
    std::vector<uint32_t> gateSteps;
    std::vector<std::optional<int32_t>> gateDifferences;
    uint32_t shownFor = 0;  // steps the last difference stays on show
};

}  // namespace quarn::trial
