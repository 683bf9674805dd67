// The layouts the autopilot steers by must be tracks a 2 m hero turning at 90°/s can follow,
// and the five tracks must each be their own.
#include "tools/level_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

namespace {

using quarn::levelgen::kTrackCount;

// Every track keeps the rules track 1's tests hold it to, with room for each one's character:
// the switchbacks' 15 m bends, the drop's 20°, the ledges' narrow top.
TEST(TrackLayouts, EveryTrackCanBeWalkedFitsItsGroundAndKeepsItsRocksPassable) {
    for (int t = 1; t <= kTrackCount; ++t) {
        const LevelLayout& layout = levelLayout(t);
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_GE(layout.trackLength, 150.0f);
        EXPECT_LE(layout.trackLength, 300.0f);
        EXPECT_GE(layout.trackHalfWidth, 2.5f);
        float walked = 0.0f;
        for (size_t i = 1; i < layout.track.size(); ++i) {
            const Waypoint& a = layout.track[i - 1];
            const Waypoint& b = layout.track[i];
            const float step = std::hypot(b.x - a.x, b.z - a.z);
            ASSERT_NEAR(step, 1.0f, 0.2f) << "waypoint " << i;
            ASSERT_LE(std::fabs(b.surfaceY - a.surfaceY) / step, std::tan(21.0f * 0.0174533f)) << "waypoint " << i;
            if (i >= 2) {
                const float turn = wrapAngle(headingOf(a, b) - headingOf(layout.track[i - 2], a));
                ASSERT_LE(std::fabs(turn) / step, 1.0f / 15.0f + 1e-3f) << "waypoint " << i;
            }
            if (walked + step <= 15.0f) {
                ASSERT_NEAR(b.x, layout.track.front().x, 1e-3f) << "the start straight, waypoint " << i;
            }
            if (walked >= layout.trackLength - 10.0f && i >= 2) {
                ASSERT_NEAR(wrapAngle(headingOf(a, b) - headingOf(layout.track[i - 2], a)), 0.0f, 1e-3f)
                    << "the run-up, waypoint " << i;
            }
            walked += step;
            // Parts of the track far apart along it stay far apart on the ground: the basin
            // between them, never one ridge merging into another.
            for (size_t j = i + 80; j < layout.track.size(); j += 4) {
                ASSERT_GT(std::hypot(layout.track[j].x - b.x, layout.track[j].z - b.z), 40.0f)
                    << "waypoints " << i << " and " << j;
            }
        }
        // The ridge keeps 30 m from the square's edge, where the rim of mountains rises.
        for (const Waypoint& w : layout.ridge) {
            EXPECT_LE(std::fabs(w.x - layout.terrainOrigin.x), layout.terrainHalfSize - 30.0f);
            EXPECT_LE(std::fabs(w.z - layout.terrainOrigin.z), layout.terrainHalfSize - 30.0f);
        }
        float torusAlong = 0.0f;
        float torusOffset = 0.0f;
        locate(layout, layout.torus, torusAlong, torusOffset);
        EXPECT_LT(std::fabs(torusOffset), 0.5f);
        for (size_t i = 0; i < layout.rocks.size(); ++i) {
            float along = 0.0f;
            float offset = 0.0f;
            locate(layout, layout.rocks[i], along, offset);
            EXPECT_LE(std::fabs(offset) + 0.7f, layout.trackHalfWidth) << "rock " << i + 1;
            EXPECT_GE(layout.trackHalfWidth + std::fabs(offset) - 0.7f, 3.0f) << "rock " << i + 1;
            EXPECT_GT(along, 25.0f) << "rock " << i + 1;
            EXPECT_LT(along, layout.trackLength - 25.0f) << "rock " << i + 1;
            EXPECT_GT(std::fabs(along - torusAlong), 5.0f) << "rock " << i + 1;
            for (size_t j = 0; j < i; ++j) {
                EXPECT_GT(glm::length(layout.rocks[i] - layout.rocks[j]), 6.0f) << "rocks " << j + 1 << ", " << i + 1;
            }
        }
    }
}

// The centreline at a fraction (0..1) of the way, with its surface height.
glm::vec3 pointAtFraction(const LevelLayout& layout, float fraction) {
    const float target = fraction * layout.trackLength;
    float walked = 0.0f;
    for (size_t i = 1; i < layout.track.size(); ++i) {
        const Waypoint& a = layout.track[i - 1];
        const Waypoint& b = layout.track[i];
        const float step = std::hypot(b.x - a.x, b.z - a.z);
        if (walked + step >= target) {
            const float t = (target - walked) / step;
            return glm::mix(glm::vec3(a.x, a.surfaceY, a.z), glm::vec3(b.x, b.surfaceY, b.z), t);
        }
        walked += step;
    }
    const Waypoint& last = layout.track.back();
    return glm::vec3(last.x, last.surfaceY, last.z);
}

// No two tracks are near-copies: they differ in length by 5 % or more, and, all starting at
// the same spot facing the same way, their centrelines compared at equal fractions of the way
// lie 15 m or more apart on average (track 1's own bends are 22 m and more).
TEST(TrackLayouts, TheFiveDifferInLengthAndShape) {
    for (int a = 1; a <= kTrackCount; ++a) {
        for (int b = a + 1; b <= kTrackCount; ++b) {
            const LevelLayout& first = levelLayout(a);
            const LevelLayout& second = levelLayout(b);
            const float longer = std::max(first.trackLength, second.trackLength);
            EXPECT_GE(std::fabs(first.trackLength - second.trackLength), 0.05f * longer)
                << "tracks " << a << " and " << b << ": " << first.trackLength << " m, " << second.trackLength << " m";
            float apart = 0.0f;
            constexpr int kSamples = 100;
            for (int i = 0; i <= kSamples; ++i) {
                const float f = static_cast<float>(i) / kSamples;
                apart += glm::length(pointAtFraction(first, f) - pointAtFraction(second, f));
            }
            EXPECT_GE(apart / (kSamples + 1), 15.0f) << "tracks " << a << " and " << b;
        }
    }
}

}  // namespace

// The ridge index only narrows the search: for every track, at points over the whole terrain
// (far over the lake, on the shoulders, on the waypoints themselves, where two segments tie,
// and just off the ridge's ends), the query gives the very same floats as reading every
// segment. A difference would change the generated ground, and with it every track's identity.
TEST(TrackLayouts, TheRidgeIndexGivesTheSameNearestPointAsEverySegment) {
    for (int number = 1; number <= quarn::levelgen::kTrackCount; ++number) {
        const LevelLayout& indexed = levelLayout(number);
        LevelLayout everySegment = indexed;
        everySegment.ridgeIndex = quarn::levelgen::RidgeIndex();
        ASSERT_FALSE(indexed.ridgeIndex.empty());
        std::vector<glm::vec2> points;
        const float half = indexed.terrainHalfSize;
        for (float dz = -half; dz <= half; dz += 2.7f) {
            for (float dx = -half; dx <= half; dx += 2.7f) {
                points.emplace_back(indexed.terrainOrigin.x + dx, indexed.terrainOrigin.z + dz);
            }
        }
        for (size_t i = 0; i + 1 < indexed.ridge.size(); ++i) {
            const glm::vec2 a(indexed.ridge[i].x, indexed.ridge[i].z);
            const glm::vec2 b(indexed.ridge[i + 1].x, indexed.ridge[i + 1].z);
            const glm::vec2 side = glm::vec2(a.y - b.y, b.x - a.x);
            for (const glm::vec2& p : {a, 0.5f * (a + b), a + side * 2.0f, a - side * 7.5f, a + side * 40.0f}) {
                points.push_back(p);
            }
        }
        const glm::vec2 end(indexed.ridge.back().x, indexed.ridge.back().z);
        points.push_back(end + glm::vec2(0.3f, -0.2f));
        for (const glm::vec2& p : points) {
            SCOPED_TRACE("track " + std::to_string(number) + " at " + std::to_string(p.x) + ", " +
                         std::to_string(p.y));
            const quarn::levelgen::TrackQuery fast = quarn::levelgen::queryTrack(indexed, p.x, p.y);
            const quarn::levelgen::TrackQuery slow = quarn::levelgen::queryTrack(everySegment, p.x, p.y);
            ASSERT_EQ(fast.distance, slow.distance);
            ASSERT_EQ(fast.surfaceY, slow.surfaceY);
            ASSERT_EQ(fast.along, slow.along);
        }
    }
}
