#include "tools/level_layout.h"

#include <algorithm>
#include <cmath>

namespace quarn::levelgen {
namespace {

constexpr float kPi = 3.14159265f;

// One piece of the centreline: a straight (turnDegrees 0) or an arc. Positive turns go left.
struct TrackPiece {
    float length = 0.0f;       // metres along the centreline
    float turnDegrees = 0.0f;  // heading change over the piece
};

// Radii stay at 22 m or more so a hero turning at 90°/s and walking 10 m/s (turn radius 6.4 m)
// follows every bend with room to weave between rocks; the first piece is straight for the
// falling box 5 m ahead and the last one gives a long straight run-up to the crate.
const TrackPiece kPieces[] = {
    {22.0f, 0.0f},
    {24.0f * 50.0f * kPi / 180.0f, 50.0f},    // radius 24
    {14.0f, 0.0f},
    {22.0f * 100.0f * kPi / 180.0f, -100.0f},  // radius 22
    {16.0f, 0.0f},
    {22.0f * 80.0f * kPi / 180.0f, 80.0f},     // radius 22
    {14.0f, 0.0f},
    {28.0f * 30.0f * kPi / 180.0f, -30.0f},    // radius 28
    {22.0f, 0.0f},
};

// Rock spots: metres along the track and sideways offset (positive = left of the way). Offsets
// stay within 2.4 m, so a rock never overhangs the edge and at least 3.5 m of snow stays free on
// its far side for the 2 m wide hero.
struct RockSpot {
    float along = 0.0f;
    float offset = 0.0f;
};
const RockSpot kRockSpots[12] = {
    {28.0f, 1.6f},  {36.0f, -2.0f}, {47.0f, 1.0f},   {55.0f, -2.2f},
    {65.0f, 2.2f},  {75.0f, -1.4f}, {86.0f, 1.8f},   {120.0f, -2.0f},
    {130.0f, 1.2f}, {140.0f, -2.3f}, {150.0f, 1.5f}, {162.0f, -1.8f},
};

constexpr float kHalfWidth = 3.5f;       // a 7 m track
constexpr float kRidgeBehind = 8.0f;     // metres of ridge behind the start (back wall at 3 m)
constexpr float kRidgeBeyond = 12.0f;    // metres of ridge past the crate
constexpr float kHeroCentre = 1.35f;     // capsule half-height 1.3 plus a little skin
constexpr float kCrateCentre = 0.8f;     // half of the 1.6 m crate
constexpr float kHillHeight = 1.2f;      // two gentle hills along the way (slope under 4°)
constexpr float kFlatStart = 25.0f;      // no hills on the first and last 25 m
constexpr float kArrowHeight = 4.5f;     // above the surface: over the hero's head (2.6 m)

glm::vec2 headingVector(float headingRadians) {
    return glm::vec2(std::cos(headingRadians), std::sin(headingRadians));
}

float surfaceHeight(float along, float length) {
    if (along <= kFlatStart || along >= length - kFlatStart) {
        return 0.0f;
    }
    const float u = (along - kFlatStart) / (length - 2.0f * kFlatStart);
    return kHillHeight * 0.5f * (1.0f - std::cos(4.0f * kPi * u));
}

struct CentrePoint {
    glm::vec2 xz{0.0f};
    float heading = 0.0f;  // radians; the way is (cos, sin) in (x, z)
    float along = 0.0f;
};

// Walks the pieces in 1 m steps (arcs in slightly shorter steps, an equal number per piece).
std::vector<CentrePoint> walkCentreline() {
    std::vector<CentrePoint> points;
    CentrePoint p;
    p.heading = -0.5f * kPi;  // facing -z
    points.push_back(p);
    for (const TrackPiece& piece : kPieces) {
        const int steps = std::max(1, static_cast<int>(std::ceil(piece.length)));
        const float ds = piece.length / static_cast<float>(steps);
        // A left turn turns the way from -z towards -x: the heading angle decreases.
        const float dHeading = -piece.turnDegrees * kPi / 180.0f / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            const float mid = p.heading + 0.5f * dHeading;
            // Chord of the arc step: exact for a circle when taken along the mid heading.
            const float chord = dHeading == 0.0f ? ds : 2.0f * ds / dHeading * std::sin(0.5f * dHeading);
            p.xz += headingVector(mid) * chord;
            p.heading += dHeading;
            p.along += ds;
            points.push_back(p);
        }
    }
    return points;
}

// Position and heading at a distance along the walked centreline.
CentrePoint sampleAt(const std::vector<CentrePoint>& points, float along) {
    if (along <= points.front().along) {
        return points.front();
    }
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].along >= along) {
            const CentrePoint& a = points[i - 1];
            const CentrePoint& b = points[i];
            const float t = (along - a.along) / (b.along - a.along);
            CentrePoint r;
            r.xz = a.xz + (b.xz - a.xz) * t;
            r.heading = a.heading + (b.heading - a.heading) * t;
            r.along = along;
            return r;
        }
    }
    return points.back();
}

glm::vec2 leftOf(float heading) {
    const glm::vec2 d = headingVector(heading);
    return glm::vec2(d.y, -d.x);
}

LevelLayout buildLayout() {
    LevelLayout layout;
    const std::vector<CentrePoint> points = walkCentreline();
    const float length = points.back().along;
    layout.trackLength = length;
    layout.trackHalfWidth = kHalfWidth;

    for (const CentrePoint& p : points) {
        layout.track.push_back({p.xz.x, p.xz.y, surfaceHeight(p.along, length)});
    }

    // The ridge: straight on behind the start and past the crate, then the track itself.
    const glm::vec2 back = -headingVector(points.front().heading);
    for (int i = static_cast<int>(kRidgeBehind); i > 0; --i) {
        const glm::vec2 xz = points.front().xz + back * static_cast<float>(i);
        layout.ridge.push_back({xz.x, xz.y, 0.0f});
    }
    layout.ridge.insert(layout.ridge.end(), layout.track.begin(), layout.track.end());
    const glm::vec2 ahead = headingVector(points.back().heading);
    for (int i = 1; i <= static_cast<int>(kRidgeBeyond); ++i) {
        const glm::vec2 xz = points.back().xz + ahead * static_cast<float>(i);
        layout.ridge.push_back({xz.x, xz.y, layout.track.back().surfaceY});
    }

    layout.start = glm::vec3(points.front().xz.x, surfaceHeight(0.0f, length) + kHeroCentre,
                             points.front().xz.y);
    layout.crate = glm::vec3(points.back().xz.x, layout.track.back().surfaceY + kCrateCentre,
                             points.back().xz.y);

    for (size_t i = 0; i < 12; ++i) {
        const CentrePoint c = sampleAt(points, kRockSpots[i].along);
        const glm::vec2 xz = c.xz + leftOf(c.heading) * kRockSpots[i].offset;
        // Centre 0.55 m up: the 0.6-0.7 m rock sits a little sunk into the snow.
        layout.rocks[i] = glm::vec3(xz.x, surfaceHeight(c.along, length) + 0.55f, xz.y);
    }

    // One arrow over the middle of every bend, pointing the way out of it.
    float along = 0.0f;
    size_t arrow = 0;
    for (const TrackPiece& piece : kPieces) {
        if (piece.turnDegrees != 0.0f && arrow < 4) {
            const CentrePoint mid = sampleAt(points, along + 0.5f * piece.length);
            const CentrePoint out = sampleAt(points, along + piece.length);
            layout.arrows[arrow] = glm::vec3(mid.xz.x, surfaceHeight(mid.along, length) + kArrowHeight,
                                             mid.xz.y);
            const glm::vec2 d = headingVector(out.heading);
            layout.arrowDirections[arrow] = glm::vec3(d.x, 0.0f, d.y);
            ++arrow;
        }
        along += piece.length;
    }

    // The ring spans the straight between the second and third bends, clear of every rock.
    const float torusAlong = 22.0f + kPieces[1].length + 14.0f + kPieces[3].length + 8.0f;
    const CentrePoint t = sampleAt(points, torusAlong);
    layout.torus = glm::vec3(t.xz.x, surfaceHeight(torusAlong, length) + 3.0f, t.xz.y);
    const glm::vec2 td = headingVector(t.heading);
    layout.torusAxis = glm::vec3(td.x, 0.0f, td.y);

    // The screen stands to the left of the first straight, turned towards the start.
    const CentrePoint m = sampleAt(points, 11.0f);
    const glm::vec2 mxz = m.xz + leftOf(m.heading) * 6.8f;
    layout.monitor = glm::vec3(mxz.x, 3.4f, mxz.y);
    const glm::vec2 toStart = glm::normalize(points.front().xz - mxz);
    layout.monitorNormal = glm::vec3(toStart.x, 0.0f, toStart.y);

    layout.finishLine = glm::vec3(points.back().xz.x, layout.track.back().surfaceY, points.back().xz.y);
    const glm::vec2 across = leftOf(points.back().heading);
    layout.finishAcross = glm::vec3(across.x, 0.0f, across.y);

    // Centre the 250 m terrain square on the ridge.
    glm::vec2 lo(1e9f);
    glm::vec2 hi(-1e9f);
    for (const Waypoint& w : layout.ridge) {
        lo = glm::min(lo, glm::vec2(w.x, w.z));
        hi = glm::max(hi, glm::vec2(w.x, w.z));
    }
    const glm::vec2 centre = glm::round(0.5f * (lo + hi));
    layout.terrainOrigin = glm::vec3(centre.x, 0.0f, centre.y);
    layout.terrainHalfSize = 125.0f;
    // The lake lies just above the game's invisible ground plane at -5, so a fallen hero
    // stands in the water rather than on nothing.
    layout.waterLevel = -4.8f;
    return layout;
}

}  // namespace

const LevelLayout& levelLayout() {
    static const LevelLayout layout = buildLayout();
    return layout;
}

TrackQuery queryTrack(const LevelLayout& layout, float x, float z) {
    TrackQuery best;
    best.distance = 1e9f;
    const glm::vec2 p(x, z);
    float along = 0.0f;
    const std::vector<Waypoint>& ridge = layout.ridge;
    for (size_t i = 1; i < ridge.size(); ++i) {
        const glm::vec2 a(ridge[i - 1].x, ridge[i - 1].z);
        const glm::vec2 b(ridge[i].x, ridge[i].z);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        const float segment = std::sqrt(len2);
        if (d < best.distance) {
            best.distance = d;
            best.surfaceY = ridge[i - 1].surfaceY + (ridge[i].surfaceY - ridge[i - 1].surfaceY) * t;
            best.along = along + segment * t;
        }
        along += segment;
    }
    return best;
}

}  // namespace quarn::levelgen
