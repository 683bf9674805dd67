// Which of the track's checkpoint gates the current run has passed, in order. A win is a
// record only when every gate was passed: a run that flies over the lake or leaves the track
// misses some. Owned by the Scene; the table comes from the level's checkpoint file.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "trial/checkpoint_table.h"

namespace quarn::trial {

class Checkpoints {
public:
    // No table: no run can pass them all, so no win is a record.
    Checkpoints() = default;
    explicit Checkpoints(std::vector<CheckpointGate> gates);

    // Reads the level's table; a missing or damaged one prints one line on standard error
    // and leaves no gates.
    static Checkpoints load(const std::string& levelFile);

    // A new run: no gate passed.
    void reset() { next = 0; }
    // The hero's centre moved from `from` to `to` in one step: the next gate counts when the
    // move crosses its plane forwards inside its width and height.
    void step(const glm::vec3& from, const glm::vec3& to);

    bool hasTable() const { return !gates.empty(); }
    bool allPassed() const { return hasTable() && next == gates.size(); }
    size_t passed() const { return next; }
    const std::vector<CheckpointGate>& table() const { return gates; }

private:
    std::vector<CheckpointGate> gates;
    size_t next = 0;  // index of the gate to pass next
};

}  // namespace quarn::trial
