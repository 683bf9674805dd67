// A test driver that plays the level the way a player would: it reads where the hero stands
// and faces and presses only UP, LEFT, RIGHT and SPACE on a ScriptedInput, following the
// track's waypoints, passing every rock on its far side and jumping onto the crate.
// Owned by the test that steers with it; holds no scene objects.
#pragma once

#include <vector>

#include "scene/input.h"
#include "base/math.h"
#include "tools/level_layout.h"

namespace quarn::scene {
class Scene;
}

namespace quarn::test {

class Autopilot {
public:
    Autopilot(const levelgen::LevelLayout& layout, ScriptedInput& keys);

    // Sets the keys for the next update. hero: capsule centre; facing: unit, on the ground
    // plane; crate: the crate's centre (it may have been nudged).
    void steer(const vec3& hero, const vec3& facing, const vec3& crate, float deltaTime);

private:
    // A point's place relative to the track: metres along it, and the signed distance from
    // the centreline (positive to the left of the way).
    struct TrackPoint {
        float along = 0.0f;
        float lateral = 0.0f;
        size_t segment = 0;  // index of the waypoint the nearest segment starts at
    };
    // Nearest point among the segments first..last-1.
    TrackPoint project(float x, float z, size_t first, size_t last) const;

    enum class Phase { Follow, Jump };

    // Where on the track the hero should be at a given distance along it.
    vec3 pathPoint(float along) const;
    float pathLateral(float along) const;
    void steerTowards(const vec3& hero, const vec3& facing, const vec3& target, float deltaTime,
                      bool walk, float maxWalkAngle);

    const levelgen::LevelLayout& layout;
    ScriptedInput& keys;
    std::vector<float> alongAt;  // metres along the track at each waypoint
    // The dodging line: (along, lateral) pairs, rising in along.
    std::vector<vec2> dodges;
    size_t nearest = 0;  // last waypoint found nearest; searched near it so bends never alias
    bool placed = false;  // nearest has been found once
    Phase phase = Phase::Follow;
    float jumpHeld = 0.0f;  // seconds SPACE has been held in this jump
};

// Where a test puts the hero to walk into a rock: the capsule centre 3.5 m behind (+z of)
// the first rock whose spot lies well inside the track, facing it at the start's facing.
// The origin when no rock has such a spot.
vec3 spotFacingARock(const levelgen::LevelLayout& layout);

// Puts the level's hero on the track surface at (x, z), facing way (horizontal, unit), and
// draws it there.
void placeHero(scene::Scene& level, const levelgen::LevelLayout& layout, float x, float z, const vec3& way);

}  // namespace quarn::test
