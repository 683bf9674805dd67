// Where everything of a track stands: the track, the start, the rocks, the crate and the
// markers. The generator builds each level from this data and the autopilot tests steer by it,
// so the two can never disagree. The layouts are computed once and owned by this module.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <vector>

#include "tools/ridge_index.h"

namespace quarn::levelgen {

// One point of the track centreline, world metres.
struct Waypoint {
    float x = 0.0f;
    float z = 0.0f;
    float surfaceY = 0.0f;  // height of the track surface at this point
};

struct LevelLayout {
    // Centreline from the start (the hero's spot) to the crate, about 1 m apart.
    std::vector<Waypoint> track;
    // The terrain keeps the ridge going a little beyond both ends of `track`: behind the start
    // (room for the back wall) and past the crate (room to land a long jump).
    std::vector<Waypoint> ridge;
    float trackHalfWidth = 0.0f;       // metres of flat, walkable snow either side of the centreline
    float trackLength = 0.0f;          // metres along `track`
    glm::vec3 start{0.0f};             // the hero's capsule centre, 1.35 m above the surface
    std::array<glm::vec3, 12> rocks{};  // rock centres (colliders are 0.7 m spheres)
    glm::vec3 crate{0.0f};             // crate centre, 0.8 m above the surface
    std::array<glm::vec3, 4> arrows{};          // arrow centres, hovering over the turns
    std::array<glm::vec3, 4> arrowDirections{};  // unit, horizontal: the way to go
    glm::vec3 torus{0.0f};             // ring centre
    glm::vec3 torusAxis{0.0f};         // unit, horizontal: the track direction through the ring
    glm::vec3 monitor{0.0f};           // centre of the screen
    glm::vec3 monitorNormal{0.0f};     // unit, horizontal: the way the screen faces
    glm::vec3 finishLine{0.0f};        // foot of the arch, on the centreline at the crate
    glm::vec3 finishAcross{0.0f};      // unit, horizontal: the arch's span direction
    glm::vec3 terrainOrigin{0.0f};     // translation of the terrain node
    float terrainHalfSize = 0.0f;      // metres: the terrain spans terrainOrigin ± this in x and z
    float waterLevel = 0.0f;           // world y of the lake surface
    glm::vec3 sunColour{0.0f};         // the level light's colour: each track's time of day
    RidgeIndex ridgeIndex;             // over `ridge`, for queryTrack
};

// The tracks the generator makes, numbered 1 to kTrackCount; track 1 is the original level.
constexpr int kTrackCount = 5;

// A track's layout (all of them built on first use); track 1 when none is named. A number
// outside 1..kTrackCount gives the nearest track.
const LevelLayout& levelLayout(int track = 1);

// Nearest point of the ridge centreline to (x, z): lateral distance and surface height there.
struct TrackQuery {
    float distance = 0.0f;  // metres from the centreline, horizontally
    float surfaceY = 0.0f;
    float along = 0.0f;     // metres along the ridge from its first point
};
TrackQuery queryTrack(const LevelLayout& layout, float x, float z);

}  // namespace quarn::levelgen
