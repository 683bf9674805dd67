#include "tools/ridge_index.h"

#include <algorithm>
#include <cmath>

#include "tools/level_layout.h"

namespace quarn::levelgen {

namespace {

// Segments to a run: with the waypoints about a metre apart, runs of 8 m, some 80 on a
// track, so that a query reads every run's box and the segments of two or three runs.
constexpr uint32_t kRunLength = 8;
// Metres added to the search so that float rounding in the distances never leaves out a
// segment that ties with the nearest.
constexpr float kMargin = 0.01f;

}  // namespace

RidgeIndex::RidgeIndex(const std::vector<Waypoint>& ridge) {
    if (ridge.size() < 2) {
        return;
    }
    const uint32_t count = static_cast<uint32_t>(ridge.size());
    from.resize(count);
    to.resize(count);
    along.resize(count);
    float walked = 0.0f;
    for (uint32_t i = 1; i < count; ++i) {
        from[i] = glm::vec2(ridge[i - 1].x, ridge[i - 1].z);
        to[i] = glm::vec2(ridge[i].x, ridge[i].z);
        along[i] = walked;
        const glm::vec2 ab = to[i] - from[i];
        walked += std::sqrt(glm::dot(ab, ab));
    }
    for (uint32_t first = 1; first < count; first += kRunLength) {
        Run run;
        run.first = first;
        run.last = std::min(count - 1, first + kRunLength - 1);
        run.lo = glm::min(from[first], to[first]);
        run.hi = glm::max(from[first], to[first]);
        for (uint32_t i = first + 1; i <= run.last; ++i) {
            run.lo = glm::min(run.lo, glm::min(from[i], to[i]));
            run.hi = glm::max(run.hi, glm::max(from[i], to[i]));
        }
        runs.push_back(run);
    }
}

float RidgeIndex::segmentDistance(uint32_t segment, const glm::vec2& p) const {
    const glm::vec2 a = from[segment];
    const glm::vec2 ab = to[segment] - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

void RidgeIndex::candidates(float x, float z, std::vector<uint32_t>& segments) const {
    segments.clear();
    const glm::vec2 p(x, z);
    // No segment of a run is nearer than its box. The nearest of the run whose box is
    // nearest bounds the answer; every run whose box lies within that bound is read.
    const auto boxDistance = [&p](const Run& run) {
        return glm::length(glm::max(glm::max(run.lo - p, p - run.hi), glm::vec2(0.0f)));
    };
    size_t closest = 0;
    float closestBox = 1e30f;
    for (size_t r = 0; r < runs.size(); ++r) {
        const float d = boxDistance(runs[r]);
        if (d < closestBox) {
            closestBox = d;
            closest = r;
        }
    }
    float bound = 1e30f;
    for (uint32_t i = runs[closest].first; i <= runs[closest].last; ++i) {
        bound = std::min(bound, segmentDistance(i, p));
    }
    for (const Run& run : runs) {
        if (boxDistance(run) <= bound + kMargin) {
            for (uint32_t i = run.first; i <= run.last; ++i) {
                segments.push_back(i);
            }
        }
    }
}

}  // namespace quarn::levelgen
