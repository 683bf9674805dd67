#include "tools/checkpoint_gates.h"

#include <algorithm>
#include <cmath>

namespace quarn::levelgen {

namespace {

constexpr float kSpacing = 25.0f;        // metres of centreline between gates, about
constexpr float kFirstGate = 20.0f;      // metres from the start: the start itself needs no gate
constexpr float kLastGateRoom = 15.0f;   // metres left before the crate: the approach and the jump
constexpr float kWidthMargin = 3.0f;     // metres beyond the track's edge: a hero brushing the edge
// The hero's centre stands 1.35 m over the snow, a held jump lifts it about 4 m more; a
// margin over that lets a jump from a little higher ground on the way count.
constexpr float kHeroCentre = 1.35f;     // metres
constexpr float kJumpRise = 4.1f;        // metres
constexpr float kHeightMargin = 1.5f;    // metres
constexpr float kJumpReach = 15.0f;      // metres of track either side whose height a jump may start from
constexpr float kBelow = 3.0f;           // metres under the surface: a hero sunk into a dip still counts
// Beyond the flat snow a record run may stray this far. Measured: the autopilot, steering and
// jumping past every rock on all five tracks at 60, 10 and 3 frames a second and on a jittery
// clock, strays at most 2.4 m from the centreline (track 1 at 3 fps), inside the 3.5 m of
// flat snow; the margin leaves a player's looser line and a jump off the very edge room
// (the hero's capsule and a rock's collider are 1.7 m across together, a jump drifts about
// 1 m sideways), yet the 7.5 m it adds up to is well under the width of any bend a flight
// could cut.
constexpr float kCorridorMargin = 4.0f;  // metres

}  // namespace

std::vector<trial::CheckpointGate> checkpointGates(const LevelLayout& layout) {
    const std::vector<Waypoint>& track = layout.track;
    std::vector<trial::CheckpointGate> gates;
    if (track.size() < 2) {
        return gates;
    }
    std::vector<float> along(track.size(), 0.0f);
    for (size_t i = 1; i < track.size(); ++i) {
        along[i] = along[i - 1] + std::hypot(track[i].x - track[i - 1].x, track[i].z - track[i - 1].z);
    }
    const float span = along.back() - kLastGateRoom - kFirstGate;
    if (span <= 0.0f) {
        return gates;
    }
    // Evenly spaced, as close to kSpacing as whole gaps allow.
    const int gaps = std::max(1, static_cast<int>(std::lround(span / kSpacing)));
    for (int g = 0; g <= gaps; ++g) {
        const float at = kFirstGate + span * static_cast<float>(g) / static_cast<float>(gaps);
        const size_t i = static_cast<size_t>(std::lower_bound(along.begin(), along.end(), at) - along.begin());
        const size_t here = std::min(i, track.size() - 2);
        const Waypoint& a = track[here];
        const Waypoint& b = track[here + 1];
        trial::CheckpointGate gate;
        gate.centre = glm::vec3(a.x, a.surfaceY, a.z);
        gate.forward = glm::normalize(glm::vec3(b.x - a.x, 0.0f, b.z - a.z));
        gate.halfWidth = layout.trackHalfWidth + kWidthMargin;
        float highest = a.surfaceY;
        float lowest = a.surfaceY;
        for (size_t k = 0; k < track.size(); ++k) {
            if (std::fabs(along[k] - along[here]) <= kJumpReach) {
                highest = std::max(highest, track[k].surfaceY);
                lowest = std::min(lowest, track[k].surfaceY);
            }
        }
        gate.bottom = lowest - kBelow;
        gate.top = highest + kHeroCentre + kJumpRise + kHeightMargin;
        gates.push_back(gate);
    }
    return gates;
}

}  // namespace quarn::levelgen

namespace quarn::levelgen {

trial::CorridorTable corridorTable(const LevelLayout& layout) {
    trial::CorridorTable table;
    for (const Waypoint& point : layout.ridge) {
        table.centreline.emplace_back(point.x, point.z);
    }
    table.halfWidth = layout.trackHalfWidth;
    table.margin = kCorridorMargin;
    return table;
}

}  // namespace quarn::levelgen
