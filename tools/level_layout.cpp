#include "tools/level_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace quarn::levelgen {
namespace {

constexpr float kPi = 3.14159265f;

// One piece of the centreline: a straight (turnDegrees 0) or an arc. Positive turns go left.
struct TrackPiece {
    float length = 0.0f;       // metres along the centreline
    float turnDegrees = 0.0f;  // heading change over the piece
};

// A bend of the given radius (metres) turning the given degrees (positive: left).
TrackPiece bend(float radius, float degrees) {
    return {radius * std::fabs(degrees) * kPi / 180.0f, degrees};
}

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
// The first rock stands past the falling box's straight, the last one leaves the run-up to the
// crate free (metres along the track).
constexpr float kFirstRock = 28.0f;
constexpr float kLastRockBeforeEnd = 30.0f;
// Seeded rocks move at most this far along from their even spacing, so two neighbours stay
// more than 6 m apart and the ring keeps 5 m from both (metres).
constexpr float kRockJitter = 1.0f;

// How the track surface rises and falls along the way.
enum class Profile {
    Hills,      // `hills` smooth humps of `height` between the flat ends
    ClimbDrop,  // a long steady climb to `height`, then a steep drop of `dropLength` metres
};

// Everything that makes one track: the centreline's pieces, the width, the surface's profile,
// where the rocks go and the colour of its sun. Track 1 keeps its hand-placed rocks; the other
// tracks place theirs from `seed`, evenly along the way, alternating sides.
struct TrackDesign {
    std::vector<TrackPiece> pieces;
    float halfWidth = kHalfWidth;
    Profile profile = Profile::Hills;
    float height = kHillHeight;  // metres: the humps' or the climb's top
    float hills = 2.0f;
    float dropLength = 0.0f;     // metres along the way the drop takes
    uint32_t seed = 0;           // 0: the hand-placed rocks of kRockSpots
    float rockOffsetMin = 0.0f;  // metres from the centreline, either side
    float rockOffsetMax = 0.0f;
    int torusAfterRock = 0;      // the ring spans the gap after this rock (seeded tracks)
    glm::vec3 sunColour{1.0f, 0.94f, 0.82f};  // warm white, low winter sun
};

// The tracks after the first. Radii of 15 m and more keep every bend within the hero's
// 6.4 m turn with room to weave; every track opens with the 22 m straight for the falling box
// and ends with a straight run-up of 22 m or more to the crate, and each fits the 250 m
// square with the mountains' 35 m rim and the basin round it.
std::vector<TrackDesign> makeDesigns() {
    std::vector<TrackDesign> designs(kTrackCount);
    designs[0].pieces.assign(std::begin(kPieces), std::end(kPieces));

    // 2: a long, gentle traverse of wide bends and low rolling hills, in morning light.
    TrackDesign& traverse = designs[1];
    traverse.pieces = {{22.0f, 0.0f}, bend(40.0f, 90.0f),  {22.0f, 0.0f}, bend(40.0f, 90.0f),
                       {22.0f, 0.0f}, bend(40.0f, -90.0f), {22.0f, 0.0f}};
    traverse.height = 1.0f;
    traverse.hills = 3.0f;
    traverse.seed = 2U;
    traverse.rockOffsetMin = 1.0f;
    traverse.rockOffsetMax = 2.4f;
    traverse.torusAfterRock = 5;
    traverse.sunColour = glm::vec3(1.0f, 0.86f, 0.8f);  // rose morning sun

    // 3: a tight zig-zag, bend after short bend, under a white noon sun.
    TrackDesign& zigzag = designs[2];
    // Two flights of switchbacks, bends of 15 m radius a few metres apart, joined by a wider
    // quarter turn.
    zigzag.pieces = {{22.0f, 0.0f}};
    const float flight[] = {45.0f, -90.0f, 90.0f, -45.0f};
    for (float degrees : flight) {
        zigzag.pieces.push_back(bend(15.0f, degrees));
        zigzag.pieces.push_back({2.0f, 0.0f});
    }
    zigzag.pieces.push_back(bend(18.0f, 90.0f));
    for (float degrees : flight) {
        zigzag.pieces.push_back({2.0f, 0.0f});
        zigzag.pieces.push_back(bend(15.0f, -degrees));
    }
    zigzag.pieces.push_back({22.0f, 0.0f});
    zigzag.height = 0.6f;
    zigzag.hills = 1.0f;
    zigzag.seed = 3U;
    zigzag.rockOffsetMin = 1.2f;
    zigzag.rockOffsetMax = 2.4f;
    zigzag.torusAfterRock = 3;
    zigzag.sunColour = glm::vec3(1.0f, 1.0f, 0.96f);  // high noon

    // 4: a long climb up the ridge (under 5°) and a steep drop of about 20° down to the
    // finish, in evening light.
    TrackDesign& climb = designs[3];
    climb.pieces = {{22.0f, 0.0f}, bend(30.0f, -90.0f), {13.0f, 0.0f}, bend(30.0f, 90.0f),
                    {13.0f, 0.0f}, bend(30.0f, 90.0f),  bend(40.0f, -30.0f), {40.0f, 0.0f}};
    climb.profile = Profile::ClimbDrop;
    climb.height = 8.0f;
    climb.dropLength = 34.0f;
    climb.seed = 4U;
    climb.rockOffsetMin = 1.0f;
    climb.rockOffsetMax = 2.4f;
    climb.torusAfterRock = 6;
    climb.sunColour = glm::vec3(1.0f, 0.76f, 0.52f);  // low orange evening sun

    // 5: narrow ledges winding over the lake: a 5.6 m track, rocks near its edges, a cold light.
    TrackDesign& ledges = designs[4];
    ledges.pieces = {{22.0f, 0.0f}, bend(20.0f, -70.0f), {12.0f, 0.0f}, bend(18.0f, 130.0f),
                     {12.0f, 0.0f}, bend(20.0f, -130.0f), bend(24.0f, 70.0f),
                     {26.0f, 0.0f}};
    ledges.halfWidth = 2.8f;
    ledges.height = 0.5f;
    ledges.hills = 2.0f;
    ledges.seed = 5U;
    // Near the edge, so passing on the far side leaves a metre of air round the rock and the
    // 2 m hero still 0.7 m of snow.
    ledges.rockOffsetMin = 1.45f;
    ledges.rockOffsetMax = 1.9f;
    ledges.torusAfterRock = 4;
    ledges.sunColour = glm::vec3(0.86f, 0.92f, 1.0f);  // cold, hazy light
    return designs;
}

// A number in [0, 1) from a seed and two indices: the same on every run and machine.
float seededUnit(uint32_t seed, uint32_t a, uint32_t b) {
    uint32_t h = seed * 0x9E3779B9U ^ (a + 0x7F4A7C15U) * 0x85EBCA6BU ^ (b + 0x165667B1U) * 0xC2B2AE35U;
    h ^= h >> 16;
    h *= 0x7FEB352DU;
    h ^= h >> 15;
    h *= 0x846CA68BU;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

glm::vec2 headingVector(float headingRadians) {
    return glm::vec2(std::cos(headingRadians), std::sin(headingRadians));
}

float profileHeight(const TrackDesign& design, float along, float length) {
    if (along <= kFlatStart || along >= length - kFlatStart) {
        return 0.0f;
    }
    if (design.profile == Profile::ClimbDrop) {
        // The drop ends where the flat run-in to the crate begins; both ends eased (a half
        // cosine), so the steepest grade is height * pi / 2 over the drop's length.
        const float top = length - kFlatStart - design.dropLength;
        if (along <= top) {
            const float u = (along - kFlatStart) / (top - kFlatStart);
            return design.height * 0.5f * (1.0f - std::cos(kPi * u));
        }
        const float u = (along - top) / design.dropLength;
        return design.height * 0.5f * (1.0f + std::cos(kPi * u));
    }
    const float u = (along - kFlatStart) / (length - 2.0f * kFlatStart);
    const float waves = 2.0f * design.hills;
    return design.height * 0.5f * (1.0f - std::cos(waves * kPi * u));
}

struct CentrePoint {
    glm::vec2 xz{0.0f};
    float heading = 0.0f;  // radians; the way is (cos, sin) in (x, z)
    float along = 0.0f;
};

// Walks the pieces in 1 m steps (arcs in slightly shorter steps, an equal number per piece).
std::vector<CentrePoint> walkCentreline(const std::vector<TrackPiece>& pieces) {
    std::vector<CentrePoint> points;
    CentrePoint p;
    p.heading = -0.5f * kPi;  // facing -z
    points.push_back(p);
    for (const TrackPiece& piece : pieces) {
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

// Track 1's rocks as placed by hand; a seeded track's spread evenly from the first rock's
// spot to 30 m short of the crate, alternating sides from a seeded first side.
std::array<RockSpot, 12> rockSpots(const TrackDesign& design, float length) {
    std::array<RockSpot, 12> spots{};
    if (design.seed == 0U) {
        std::copy(std::begin(kRockSpots), std::end(kRockSpots), spots.begin());
        return spots;
    }
    const float spacing = (length - kLastRockBeforeEnd - kFirstRock) / 11.0f;
    const float firstSide = seededUnit(design.seed, 99U, 0U) < 0.5f ? 1.0f : -1.0f;
    for (uint32_t i = 0; i < 12; ++i) {
        const float jitter = (2.0f * seededUnit(design.seed, i, 1U) - 1.0f) * kRockJitter;
        const float side = i % 2 == 0 ? firstSide : -firstSide;
        const float offset = design.rockOffsetMin +
                             (design.rockOffsetMax - design.rockOffsetMin) * seededUnit(design.seed, i, 2U);
        spots[i] = {kFirstRock + spacing * static_cast<float>(i) + (i == 0 ? std::fabs(jitter) : jitter),
                    side * offset};
    }
    return spots;
}

LevelLayout buildLayout(const TrackDesign& design) {
    LevelLayout layout;
    const std::vector<CentrePoint> points = walkCentreline(design.pieces);
    const float length = points.back().along;
    layout.trackLength = length;
    layout.trackHalfWidth = design.halfWidth;
    layout.sunColour = design.sunColour;
    auto surfaceHeight = [&design](float at, float trackLength) { return profileHeight(design, at, trackLength); };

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

    const std::array<RockSpot, 12> spots = rockSpots(design, length);
    for (size_t i = 0; i < 12; ++i) {
        const CentrePoint c = sampleAt(points, spots[i].along);
        const glm::vec2 xz = c.xz + leftOf(c.heading) * spots[i].offset;
        // Centre 0.55 m up: the 0.6-0.7 m rock sits a little sunk into the snow.
        layout.rocks[i] = glm::vec3(xz.x, surfaceHeight(c.along, length) + 0.55f, xz.y);
    }

    // One arrow over the middle of each of four bends spread over the track (with four bends,
    // every bend), pointing the way out of it.
    size_t bends = 0;
    for (const TrackPiece& piece : design.pieces) {
        bends += piece.turnDegrees != 0.0f ? 1 : 0;
    }
    float along = 0.0f;
    size_t arrow = 0;
    size_t bendIndex = 0;
    for (const TrackPiece& piece : design.pieces) {
        const bool marked = piece.turnDegrees != 0.0f && arrow < 4 && bendIndex == arrow * bends / 4;
        bendIndex += piece.turnDegrees != 0.0f ? 1 : 0;
        if (marked) {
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

    // Track 1's ring spans the straight between the second and third bends, clear of every
    // rock; a seeded track's the middle of the gap after one of its rocks.
    const float torusAlong = design.seed == 0U
                                 ? 22.0f + kPieces[1].length + 14.0f + kPieces[3].length + 8.0f
                                 : 0.5f * (spots[design.torusAfterRock].along + spots[design.torusAfterRock + 1].along);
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
    layout.ridgeIndex = RidgeIndex(layout.ridge);
    return layout;
}

}  // namespace

const LevelLayout& levelLayout(int track) {
    static const std::vector<LevelLayout> layouts = [] {
        std::vector<LevelLayout> all;
        for (const TrackDesign& design : makeDesigns()) {
            all.push_back(buildLayout(design));
        }
        return all;
    }();
    return layouts[static_cast<size_t>(std::clamp(track, 1, kTrackCount) - 1)];
}

TrackQuery queryTrack(const LevelLayout& layout, float x, float z) {
    TrackQuery best;
    best.distance = 1e9f;
    const glm::vec2 p(x, z);
    const std::vector<Waypoint>& ridge = layout.ridge;
    // The first segment nearest to the point, and the point on it: the same sums whether
    // every segment is read or only those the index gives.
    const auto consider = [&](size_t i, float along) {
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
        return segment;
    };
    if (layout.ridgeIndex.empty()) {
        float along = 0.0f;
        for (size_t i = 1; i < ridge.size(); ++i) {
            along += consider(i, along);
        }
        return best;
    }
    thread_local std::vector<uint32_t> segments;
    layout.ridgeIndex.candidates(x, z, segments);
    for (const uint32_t i : segments) {
        consider(i, layout.ridgeIndex.alongBefore(i));
    }
    return best;
}

}  // namespace quarn::levelgen
