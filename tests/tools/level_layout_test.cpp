// The layout the autopilot steers by must be a track a 2 m hero turning at 90°/s can follow.
#include "tools/level_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quarn::levelgen::LevelLayout;
using quarn::levelgen::levelLayout;
using quarn::levelgen::Waypoint;

float headingOf(const Waypoint& a, const Waypoint& b) { return std::atan2(b.z - a.z, b.x - a.x); }

float wrapAngle(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

// Distance along the track to the point nearest p, and the signed sideways offset (left > 0).
void locate(const LevelLayout& layout, const glm::vec3& p, float& along, float& offset) {
    float best = 1e9f;
    float walked = 0.0f;
    for (size_t i = 1; i < layout.track.size(); ++i) {
        const glm::vec2 a(layout.track[i - 1].x, layout.track[i - 1].z);
        const glm::vec2 b(layout.track[i].x, layout.track[i].z);
        const glm::vec2 ab = b - a;
        const float len = glm::length(ab);
        const float t = glm::clamp(glm::dot(glm::vec2(p.x, p.z) - a, ab) / (len * len), 0.0f, 1.0f);
        const glm::vec2 rel = glm::vec2(p.x, p.z) - (a + ab * t);
        if (glm::length(rel) < best) {
            best = glm::length(rel);
            along = walked + t * len;
            const glm::vec2 left(ab.y / len, -ab.x / len);
            offset = glm::dot(rel, left);
        }
        walked += len;
    }
}

TEST(LevelLayout, TrackIsLongSmoothAndStartsAndEndsStraight) {
    const LevelLayout& layout = levelLayout();
    ASSERT_GT(layout.track.size(), 100u);
    EXPECT_GE(layout.trackLength, 150.0f);
    EXPECT_LE(layout.trackLength, 250.0f);
    EXPECT_GE(layout.trackHalfWidth, 3.0f);
    EXPECT_LE(layout.trackHalfWidth, 4.0f);

    float walked = 0.0f;
    for (size_t i = 1; i < layout.track.size(); ++i) {
        const Waypoint& a = layout.track[i - 1];
        const Waypoint& b = layout.track[i];
        const float step = std::hypot(b.x - a.x, b.z - a.z);
        EXPECT_NEAR(step, 1.0f, 0.2f) << "waypoint " << i;
        // Along the way the surface never climbs or drops more than 20°.
        EXPECT_LE(std::fabs(b.surfaceY - a.surfaceY) / step, std::tan(20.0f * 0.0174533f)) << "waypoint " << i;
        if (i >= 2) {
            // Radius of at least 15 m: heading changes by at most 1/15 radian per metre.
            const float turn = wrapAngle(headingOf(a, b) - headingOf(layout.track[i - 2], a));
            EXPECT_LE(std::fabs(turn) / step, 1.0f / 15.0f + 1e-3f) << "waypoint " << i;
        }
        // The first 15 m run straight along -z, the last 10 m straight onto the crate.
        const bool firstStretch = walked + step <= 15.0f;
        const bool lastStretch = walked >= layout.trackLength - 10.0f;
        if (firstStretch) {
            EXPECT_NEAR(b.x, layout.track.front().x, 1e-3f);
            EXPECT_LT(b.z, a.z);
        }
        if (lastStretch && i >= 2) {
            EXPECT_NEAR(wrapAngle(headingOf(a, b) - headingOf(layout.track[i - 2], a)), 0.0f, 1e-3f);
        }
        walked += step;
        EXPECT_GT(b.surfaceY, -1.0f);
        EXPECT_LT(b.surfaceY, 2.0f);
    }
}

TEST(LevelLayout, StartCrateAndMarkersSitOnTheTrack) {
    const LevelLayout& layout = levelLayout();
    const Waypoint& first = layout.track.front();
    const Waypoint& last = layout.track.back();
    EXPECT_FLOAT_EQ(layout.start.x, first.x);
    EXPECT_FLOAT_EQ(layout.start.z, first.z);
    EXPECT_NEAR(layout.start.y - first.surfaceY, 1.35f, 1e-4f);
    EXPECT_FLOAT_EQ(layout.crate.x, last.x);
    EXPECT_FLOAT_EQ(layout.crate.z, last.z);
    EXPECT_NEAR(layout.crate.y - last.surfaceY, 0.8f, 1e-4f);

    for (size_t i = 0; i < layout.arrows.size(); ++i) {
        float along = 0.0f;
        float offset = 0.0f;
        locate(layout, layout.arrows[i], along, offset);
        EXPECT_LT(std::fabs(offset), 0.5f) << "arrow " << i;
        EXPECT_GT(layout.arrows[i].y, 3.0f) << "arrow " << i << " must clear the hero's head";
        EXPECT_NEAR(glm::length(layout.arrowDirections[i]), 1.0f, 1e-4f);
        EXPECT_FLOAT_EQ(layout.arrowDirections[i].y, 0.0f);
    }
    float torusAlong = 0.0f;
    float torusOffset = 0.0f;
    locate(layout, layout.torus, torusAlong, torusOffset);
    EXPECT_LT(std::fabs(torusOffset), 0.5f);
}

TEST(LevelLayout, RocksCanBePassedAndLeaveTheEndsClear) {
    const LevelLayout& layout = levelLayout();
    const float rockRadius = 0.7f;
    float torusAlong = 0.0f;
    float ignored = 0.0f;
    locate(layout, layout.torus, torusAlong, ignored);
    for (size_t i = 0; i < layout.rocks.size(); ++i) {
        float along = 0.0f;
        float offset = 0.0f;
        locate(layout, layout.rocks[i], along, offset);
        // Wholly on the snow, with at least 3 m free on its far side for the 2 m hero.
        EXPECT_LE(std::fabs(offset) + rockRadius, layout.trackHalfWidth) << "rock " << i + 1;
        EXPECT_GE(layout.trackHalfWidth + std::fabs(offset) - rockRadius, 3.0f) << "rock " << i + 1;
        // Not on the start straight (falling box at 5 m), not in the crate run-up, not in the ring.
        EXPECT_GT(along, 15.0f) << "rock " << i + 1;
        EXPECT_LT(along, layout.trackLength - 10.0f) << "rock " << i + 1;
        EXPECT_GT(std::fabs(along - torusAlong), 5.0f) << "rock " << i + 1;
        for (size_t j = 0; j < i; ++j) {
            EXPECT_GT(glm::length(layout.rocks[i] - layout.rocks[j]), 6.0f) << "rocks " << j + 1 << " and " << i + 1;
        }
    }
}

}  // namespace
