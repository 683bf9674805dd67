// The segments of a track's ridge line in short runs, each with the box round it, so that
// the nearest-point query the terrain, the textures and the tests make for millions of points
// reads a few segments instead of all of them. Owned by the layout.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace quarn::levelgen {

struct Waypoint;

class RidgeIndex {
public:
    RidgeIndex() = default;
    explicit RidgeIndex(const std::vector<Waypoint>& ridge);

    // Whether the index was built (a layout made by hand has none).
    bool empty() const { return runs.empty(); }

    // Into `segments`, in rising order: every segment (numbered by its end point, 1 to the
    // ridge's size - 1) that may lie nearest to (x, z). Any segment left out is farther from
    // the point, by a margin well over float rounding, than one of those given.
    void candidates(float x, float z, std::vector<uint32_t>& segments) const;

    // Metres along the ridge from its first point to the start of a segment, summed in the
    // ridge's order as a walk along it would.
    float alongBefore(uint32_t segment) const { return along[segment]; }

private:
    struct Run {
        glm::vec2 lo{0.0f};  // world x, z: the box round the run's segments
        glm::vec2 hi{0.0f};
        uint32_t first = 0;  // its segments, first to last
        uint32_t last = 0;
    };
    std::vector<Run> runs;
    std::vector<glm::vec2> from;  // each segment's ends, by segment number
    std::vector<glm::vec2> to;
    std::vector<float> along;

    float segmentDistance(uint32_t segment, const glm::vec2& p) const;
};

}  // namespace quarn::levelgen
