#include "tests/support/autopilot.h"

#include "scene/plome.h"
#include "scene/scene.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace quarn::test {

namespace {

constexpr float kHeroRadius = 1.0f;       // metres, the capsule
constexpr float kHeroCentre = 1.35f;      // capsule centre above the surface it stands on
constexpr float kRockRadius = 0.7f;       // metres, the rock colliders
constexpr float kCrateHalf = 0.8f;        // metres, half the crate's edge
constexpr float kStepOffset = 1.0f;       // metres the controller climbs without a jump
constexpr float kWalkSpeed = 10.0f;       // metres per second
constexpr float kTurnRate = 1.5707964f;   // radians per second
constexpr float kJumpTime = 0.5f;         // seconds a held SPACE keeps rising
// Passing a rock, the hero's centre keeps this far sideways from the rock's centre: the two
// radii and a metre of air, enough for the wobble of a 9° turn step at 10 frames a second.
constexpr float kPassDistance = kRockRadius + kHeroRadius + 1.0f;
// Never steer closer than this to the track's edge: the capsule and half a metre of margin.
constexpr float kEdgeMargin = kHeroRadius + 0.5f;
// The dodging line holds its side this far before and after each rock (metres along).
constexpr float kDodgeHold = 2.5f;
// ...and eases back to the centre over this distance where no other rock follows.
constexpr float kDodgeEase = 8.0f;
// The aim point runs this far ahead of the hero along the track.
constexpr float kLookAhead = 4.0f;
// Walking while the aim is off by more than this would carry the hero wide: turn in place.
constexpr float kMaxWalkAngle = 0.35f;  // radians, 20°
// From this horizontal distance to the crate's centre the hero jumps: far enough to be up
// before it reaches the crate's side (1.8 m away), near enough to come down on top.
constexpr float kJumpFrom = 3.5f;
// Seconds: the game's fixed step, whatever the frame time.
constexpr float kGameStep = 1.0f / 60.0f;

float signedAngle(const vec3& from, const vec3& to) {
    // Positive: to lies counterclockwise about +y, the way LEFT turns.
    const float cross = from.z * to.x - from.x * to.z;
    const float dot = from.x * to.x + from.z * to.z;
    return std::atan2(cross, dot);
}

vec2 leftOf(const vec2& way) { return vec2(way.y, -way.x); }

}  // namespace

Autopilot::Autopilot(const levelgen::LevelLayout& layout, ScriptedInput& keys) : layout(layout), keys(keys) {
    float along = 0.0f;
    alongAt.push_back(0.0f);
    for (size_t i = 1; i < layout.track.size(); ++i) {
        along += glm::length(vec2(layout.track[i].x - layout.track[i - 1].x, layout.track[i].z - layout.track[i - 1].z));
        alongAt.push_back(along);
    }

    // Pass each rock on the side with more room.
    const float maxLateral = layout.trackHalfWidth - kEdgeMargin;
    std::vector<vec2> rocks;
    for (const vec3& rock : layout.rocks) {
        const TrackPoint p = project(rock.x, rock.z, 0, layout.track.size() - 1);
        const float side = p.lateral > 0.0f ? p.lateral - kPassDistance : p.lateral + kPassDistance;
        rocks.push_back(vec2(p.along, std::clamp(side, -maxLateral, maxLateral)));
    }
    std::sort(rocks.begin(), rocks.end(), [](const vec2& a, const vec2& b) { return a.x < b.x; });
    for (size_t i = 0; i < rocks.size(); ++i) {
        const bool alone = i == 0 || rocks[i].x - rocks[i - 1].x > 2.0f * (kDodgeHold + kDodgeEase);
        if (alone) {
            dodges.push_back(vec2(rocks[i].x - kDodgeHold - kDodgeEase, 0.0f));
        }
        dodges.push_back(vec2(rocks[i].x - kDodgeHold, rocks[i].y));
        dodges.push_back(vec2(rocks[i].x + kDodgeHold, rocks[i].y));
        const bool lastOfGroup = i + 1 == rocks.size() || rocks[i + 1].x - rocks[i].x > 2.0f * (kDodgeHold + kDodgeEase);
        if (lastOfGroup) {
            dodges.push_back(vec2(rocks[i].x + kDodgeHold + kDodgeEase, 0.0f));
        }
    }
}

Autopilot::TrackPoint Autopilot::project(float x, float z, size_t first, size_t last) const {
    const std::vector<levelgen::Waypoint>& track = layout.track;
    TrackPoint best;
    float bestDistance = 1.0e9f;
    const vec2 p(x, z);
    for (size_t i = first; i < last; ++i) {
        const vec2 a(track[i].x, track[i].z);
        const vec2 b(track[i + 1].x, track[i + 1].z);
        const vec2 ab = b - a;
        const float length = glm::length(ab);
        const float t = std::clamp(glm::dot(p - a, ab) / (length * length), 0.0f, 1.0f);
        const float distance = glm::length(p - (a + ab * t));
        if (distance < bestDistance) {
            bestDistance = distance;
            best.segment = i;
            best.along = alongAt[i] + length * t;
            best.lateral = glm::dot(p - a, leftOf(ab / length));
        }
    }
    return best;
}

float Autopilot::pathLateral(float along) const {
    if (dodges.empty() || along <= dodges.front().x || along >= dodges.back().x) {
        return 0.0f;
    }
    for (size_t i = 1; i < dodges.size(); ++i) {
        if (along <= dodges[i].x) {
            const float t = (along - dodges[i - 1].x) / (dodges[i].x - dodges[i - 1].x);
            return dodges[i - 1].y + (dodges[i].y - dodges[i - 1].y) * t;
        }
    }
    return 0.0f;
}

vec3 Autopilot::pathPoint(float along) const {
    const std::vector<levelgen::Waypoint>& track = layout.track;
    along = std::clamp(along, 0.0f, alongAt.back());
    size_t i = 1;
    while (i + 1 < alongAt.size() && alongAt[i] < along) {
        ++i;
    }
    const vec2 a(track[i - 1].x, track[i - 1].z);
    const vec2 b(track[i].x, track[i].z);
    const float t = (along - alongAt[i - 1]) / (alongAt[i] - alongAt[i - 1]);
    const vec2 way = glm::normalize(b - a);
    const vec2 xz = a + (b - a) * t + leftOf(way) * pathLateral(along);
    return vec3(xz.x, 0.0f, xz.y);
}

void Autopilot::steerTowards(const vec3& hero, const vec3& facing, const vec3& target, float deltaTime,
                             bool walk, float maxWalkAngle) {
    const vec3 toTarget(target.x - hero.x, 0.0f, target.z - hero.z);
    const float angle = glm::length(toTarget) > 1.0e-4f ? signedAngle(facing, toTarget) : 0.0f;
    // Turn only when a whole turn step brings the facing closer to the aim.
    const float halfStep = 0.5f * kTurnRate * deltaTime;
    keys.release(GLFW_KEY_LEFT);
    keys.release(GLFW_KEY_RIGHT);
    if (angle > halfStep) {
        keys.press(GLFW_KEY_LEFT);
    } else if (angle < -halfStep) {
        keys.press(GLFW_KEY_RIGHT);
    }
    if (walk && std::fabs(angle) < maxWalkAngle) {
        keys.press(GLFW_KEY_UP);
    } else {
        keys.release(GLFW_KEY_UP);
    }
}

void Autopilot::steer(const vec3& hero, const vec3& facing, const vec3& crate, float deltaTime) {
    // Search near the last match only, so the far side of a bend is never taken for this one.
    // The first call searches the whole track: the hero may start anywhere on it.
    const size_t first = !placed ? 0 : nearest > 12 ? nearest - 12 : 0;
    const size_t last = !placed ? layout.track.size() - 1 : std::min(layout.track.size() - 1, nearest + 12);
    const TrackPoint here = project(hero.x, hero.z, first, last);
    placed = true;
    nearest = here.segment;
    const vec3 toCrate(crate.x - hero.x, 0.0f, crate.z - hero.z);
    const float crateDistance = glm::length(toCrate);
    const float step = kWalkSpeed * deltaTime;

    if (phase == Phase::Follow) {
        keys.release(GLFW_KEY_SPACE);
        // The run-up starts short of the crate wherever it stands now (it may have been pushed).
        const float crateAlong = project(crate.x, crate.z, 0, layout.track.size() - 1).along;
        if (here.along + kLookAhead < crateAlong - kJumpFrom) {
            steerTowards(hero, facing, pathPoint(here.along + kLookAhead), deltaTime, true, kMaxWalkAngle);
            return;
        }
        // The run-up: straight at the crate's centre, lined up to within about a degree: a slow
        // frame's walk in the air (3.3 m at 3 frames a second) must end over the top, not on an
        // edge. Finer than a frame's turn, it taps the turn key (one game step, 1.5°). Where a
        // whole frame's walk would carry the hero past the spot to jump from, it taps one
        // game step of walking a frame instead.
        const float aligned = 0.02f;  // radians
        const float angle = signedAngle(facing, toCrate);
        const bool lined = std::fabs(angle) <= aligned;
        const float stepWalk = kWalkSpeed * kGameStep;
        const bool close = crateDistance <= kJumpFrom + step;
        steerTowards(hero, facing, crate, deltaTime, !close, aligned);
        if (!lined && std::fabs(angle) <= 0.5f * kTurnRate * deltaTime) {
            keys.tap(angle > 0.0f ? GLFW_KEY_LEFT : GLFW_KEY_RIGHT);
        }
        if (close && lined && crateDistance > kJumpFrom + stepWalk) {
            keys.tap(GLFW_KEY_UP);
        }
        if (crateDistance <= kJumpFrom + stepWalk && lined) {
            phase = Phase::Jump;
            jumpHeld = 0.0f;
        } else {
            return;
        }
    }

    // The jump: rise for the whole jump time, walk on once the feet clear the crate's top
    // less the step the controller climbs by itself, and stop over the centre.
    if (jumpHeld < kJumpTime) {
        keys.press(GLFW_KEY_SPACE);
    } else {
        keys.release(GLFW_KEY_SPACE);
    }
    jumpHeld += deltaTime;
    const float feet = hero.y - kHeroCentre;
    const float crateTop = crate.y + kCrateHalf;
    const float ahead = glm::dot(toCrate, facing);
    const bool high = feet > crateTop - kStepOffset + 0.3f;
    steerTowards(hero, facing, crate, deltaTime, high && ahead > 0.5f * step, 1.0f);
    // Nearer than a frame's walk (2 m at 5 frames a second) but short of the centre: a tap
    // walks one game step, so a slow frame does not stop the hero over the crate's edge.
    const float stepWalk = kWalkSpeed * kGameStep;
    if (high && ahead <= 0.5f * step && ahead > 0.5f * stepWalk) {
        keys.tap(GLFW_KEY_UP);
    }
    // Back on the snow short of the crate: line up and try again.
    const bool landed = jumpHeld > 2.0f * kJumpTime && feet < crateTop - 0.5f;
    if (landed) {
        phase = Phase::Follow;
    }
}

vec3 spotFacingARock(const levelgen::LevelLayout& layout) {
    for (const vec3& rock : layout.rocks) {
        const levelgen::TrackQuery q = levelgen::queryTrack(layout, rock.x, rock.z + 3.5f);
        if (q.distance < 1.5f) {
            return vec3(rock.x, q.surfaceY + kHeroCentre, rock.z + 3.5f);
        }
    }
    return vec3(0.0f);
}

void placeHero(scene::Scene& level, const levelgen::LevelLayout& layout, float x, float z, const vec3& way) {
    scene::Plome* hero = level.player;
    const float y = levelgen::queryTrack(layout, x, z).surfaceY + kHeroCentre;
    hero->controller->setPosition(physics::ExtendedVec3(x, y, z));
    hero->setPosition(x, y, z);
    const float angle = signedAngle(hero->direction, way);
    hero->modelMatrix = rotate(hero->modelMatrix, angle, vec3(0.0f, 0.0f, 1.0f));
    hero->direction = way;
    level.snapshotPoses();
}

}  // namespace quarn::test
