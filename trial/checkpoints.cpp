/*
 * Tracks how far a run has got through the track's checkpoint gates. load reads the table beside
 * the level and prints the reader's error when no gates come back. step tests only the gate at
 * index next, so gates count strictly in order and a later gate crossed early is ignored.
 */
#include "trial/checkpoints.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace quarn::trial {

Checkpoints::Checkpoints(std::vector<CheckpointGate> gates) : gates(std::move(gates)) {}

Checkpoints Checkpoints::load(const std::string& levelFile) {
    std::string error;
    std::vector<CheckpointGate> gates = readCheckpointTable(checkpointTablePath(levelFile), &error);
    if (gates.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::fflush(stderr);
    }
    return Checkpoints(std::move(gates));
}

void Checkpoints::step(const glm::vec3& from, const glm::vec3& to) {
    if (next >= gates.size()) {
        return;
    }
    const CheckpointGate& gate = gates[next];
    // Signed distances along the gate's forward direction: behind it negative.
    const float before = glm::dot(from - gate.centre, gate.forward);
    const float after = glm::dot(to - gate.centre, gate.forward);
    // Only a crossing from behind the plane to on or past it counts; a backward crossing or a move
    // that stays on one side does nothing.
    if (!(before < 0.0f && after >= 0.0f)) {
        return;
    }
    // before is negative and after is not, so the divisor is below zero and t lies in (0, 1]. For
    // example, before -0.5 and after 1.5 give t 0.25.
    const float t = before / (before - after);
    const glm::vec3 crossing = from + (to - from) * t;
    // forward turned a quarter turn in the horizontal plane; forward is unit and horizontal, so
    // the dot product below is the sideways distance in metres.
    const glm::vec3 across(-gate.forward.z, 0.0f, gate.forward.x);
    const bool inside = std::fabs(glm::dot(crossing - gate.centre, across)) <= gate.halfWidth &&
                        crossing.y >= gate.bottom && crossing.y <= gate.top;
    if (inside) {
        ++next;
    }
}

}  // namespace quarn::trial
