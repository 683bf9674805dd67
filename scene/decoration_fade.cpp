#include "scene/decoration_fade.h"

#include <algorithm>
#include <cmath>

#include "gfx/model.h"
#include "scene/camera.h"
#include "scene/geometry.h"
#include "scene/terrain_height.h"

namespace quarn::scene {

namespace {

// The hero's body as the camera sees it: the capsule (2 m wide, 2.6 m tall) with the limbs
// swinging a little past its sides, sampled on a 4 x 4 grid facing the camera. A decoration
// narrower than the grid's spacing (about 0.75 m at the hero, less nearer the eye) could hide
// a strip between two lines; the thinnest, the ring's tube, is 0.7 m thick.
constexpr float kHeroHalfWidth = 1.15f;   // metres
constexpr float kHeroHalfHeight = 1.35f;  // metres
constexpr int kSightColumns = 4;
constexpr int kSightRows = 4;
// The capsule's centre stands this high over the snow: the look point's ground is below it.
constexpr float kHeroCentreHeight = 1.35f;  // metres

// The track ahead is watched at points this far apart, each this high over the snow: a
// rock's middle (the rocks are 0.7 m spheres resting on the snow).
constexpr float kTrackSightSpacing = 3.0f;  // metres
constexpr float kTrackSightHeight = 0.7f;   // metres
// The capsule's straight part reaches this far above and below its centre.
constexpr float kHeroHalfCylinder = 0.3f;   // metres
// A sight line to a rock is checked at this many points along it for the hero's body.
constexpr int kSightSamples = 48;

float stepTowards(float value, float goal, float amount) {
    return value < goal ? std::min(goal, value + amount) : std::max(goal, value - amount);
}

// Distance from p to the hero's capsule axis (vertical, about centre).
float distanceToAxis(const vec3& p, const vec3& centre) {
    const float y = std::clamp(p.y, centre.y - kHeroHalfCylinder, centre.y + kHeroHalfCylinder);
    return glm::length(p - vec3(centre.x, y, centre.z));
}

}  // namespace

void DecorationFade::add(const Geometry* decoration) {
    Decoration d;
    d.object = decoration;
    for (const std::unique_ptr<Mesh>& mesh : decoration->model->meshes) {
        const std::vector<float>& p = mesh->positions;
        for (const uint32_t index : mesh->indices) {
            const size_t v = 3 * static_cast<size_t>(index);
            if (v + 2 >= p.size()) {
                break;
            }
            const vec3 corner(p[v], p[v + 1], p[v + 2]);
            d.low = d.corners.empty() ? corner : glm::min(d.low, corner);
            d.high = d.corners.empty() ? corner : glm::max(d.high, corner);
            d.corners.push_back(corner);
        }
        d.corners.resize(d.corners.size() - d.corners.size() % 3);
    }
    decorations.push_back(std::move(d));
}

bool DecorationFade::cuts(const Decoration& decoration, const vec3& a, const vec3& b) {
    // The segment against the box first (slabs): most lines miss most decorations.
    const vec3 d = b - a;
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-9f) {
            if (a[axis] < decoration.low[axis] || a[axis] > decoration.high[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (decoration.low[axis] - a[axis]) / d[axis];
        float t1 = (decoration.high[axis] - a[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    // Then every triangle, both faces (Moeller and Trumbore).
    for (size_t i = 0; i + 2 < decoration.corners.size(); i += 3) {
        const vec3& p0 = decoration.corners[i];
        const vec3 e1 = decoration.corners[i + 1] - p0;
        const vec3 e2 = decoration.corners[i + 2] - p0;
        const vec3 h = glm::cross(d, e2);
        const float det = glm::dot(e1, h);
        if (std::fabs(det) < 1e-12f) {
            continue;
        }
        const float inverse = 1.0f / det;
        const vec3 s = a - p0;
        const float u = inverse * glm::dot(s, h);
        if (u < 0.0f || u > 1.0f) {
            continue;
        }
        const vec3 q = glm::cross(s, e1);
        const float v = inverse * glm::dot(d, q);
        if (v < 0.0f || u + v > 1.0f) {
            continue;
        }
        const float t = inverse * glm::dot(e2, q);
        if (t > 0.0f && t < 1.0f) {
            return true;
        }
    }
    return false;
}

void DecorationFade::update(const Camera& camera, const SceneObject& hero, float deltaTime, bool heroHidesTheWinSpot) {
    std::vector<vec3> sights;
    if (camera.followMode) {
        const vec3 eye = camera.eye;
        const vec3 centre = hero.getPosition();
        vec3 right = glm::cross(centre - eye, vec3(0.0f, 1.0f, 0.0f));
        right = glm::dot(right, right) > 1e-8f ? glm::normalize(right) : vec3(1.0f, 0.0f, 0.0f);
        for (int row = 0; row < kSightRows; ++row) {
            for (int column = 0; column < kSightColumns; ++column) {
                const float x = (2.0f * column / (kSightColumns - 1) - 1.0f) * kHeroHalfWidth;
                const float y = (2.0f * row / (kSightRows - 1) - 1.0f) * kHeroHalfHeight;
                sights.push_back(centre + x * right + vec3(0.0f, y, 0.0f));
            }
        }
        // The way ahead: the point the chase aims at, and the snow under it.
        const vec3 facing = hero.getOrientation();
        const vec3 ahead(centre.x + kChaseLookAhead * facing.x, centre.y, centre.z + kChaseLookAhead * facing.z);
        sights.push_back(ahead);
        sights.push_back(ahead - vec3(0.0f, kHeroCentreHeight, 0.0f));
        // The track on to kSightAhead, where the next rock may stand.
        for (float along = kTrackSightSpacing; along <= kSightAhead + 1e-3f; along += kTrackSightSpacing) {
            vec3 point(centre.x + along * facing.x, centre.y - kHeroCentreHeight, centre.z + along * facing.z);
            float ground = 0.0f;
            if (camera.terrain != nullptr && camera.terrain->heightAt(point.x, point.z, &ground)) {
                point.y = ground;
            }
            sights.push_back(point + vec3(0.0f, kTrackSightHeight, 0.0f));
        }
        // Every rock in front of him, bends and all: its middle and its top.
        for (const Rock& rock : rocks) {
            const vec3 c = rock.object->getPosition();
            const vec3 to(c.x - centre.x, 0.0f, c.z - centre.z);
            if (glm::dot(to, facing) > 0.0f && glm::length(to) <= kRockSightAhead) {
                sights.push_back(c);
                sights.push_back(c + vec3(0.0f, 0.8f * rock.radius, 0.0f));
            }
        }
    }

    const float change = deltaTime / kDecorationFadeTime;
    for (Decoration& d : decorations) {
        d.covering = false;
        if (!sights.empty()) {
            const mat4 toLocal = glm::inverse(d.object->modelMatrix);
            const vec3 eye = vec3(toLocal * vec4(camera.eye, 1.0f));
            for (const vec3& sight : sights) {
                if (cuts(d, eye, vec3(toLocal * vec4(sight, 1.0f)))) {
                    d.covering = true;
                    break;
                }
            }
        }
        d.opacity = stepTowards(d.opacity, d.covering ? 0.0f : 1.0f, change);
    }
    heroObject = &hero;
    this->hero.covering = camera.followMode && (heroHidesTheWinSpot || heroHidesARock(camera, hero));
    this->hero.opacity = stepTowards(this->hero.opacity, this->hero.covering ? kHeroSeeThrough : 1.0f,
                                     change * (1.0f - kHeroSeeThrough));
}

void DecorationFade::addRock(const SceneObject* rock, float radius) {
    rocks.push_back({rock, radius});
}

bool DecorationFade::heroHidesARock(const Camera& camera, const SceneObject& hero) const {
    const vec3 eye = camera.eye;
    const vec3 centre = hero.getPosition();
    const vec3 facing = hero.getOrientation();
    for (const Rock& rock : rocks) {
        const vec3 c = rock.object->getPosition();
        const vec3 to(c.x - centre.x, 0.0f, c.z - centre.z);
        const float along = glm::dot(to, facing);
        if (along <= 0.0f || glm::length(to) > kSightAhead) {
            continue;
        }
        // The rock's middle and its four sides as the eye sees them.
        vec3 right = glm::cross(c - eye, vec3(0.0f, 1.0f, 0.0f));
        right = glm::dot(right, right) > 1e-8f ? glm::normalize(right) : vec3(1.0f, 0.0f, 0.0f);
        const float r = 0.8f * rock.radius;
        const vec3 points[5] = {c, c + r * right, c - r * right, c + vec3(0.0f, r, 0.0f), c - vec3(0.0f, r, 0.0f)};
        for (const vec3& point : points) {
            for (int i = 1; i < kSightSamples; ++i) {
                const vec3 q = eye + (point - eye) * (static_cast<float>(i) / kSightSamples);
                if (distanceToAxis(q, centre) < kHeroHalfWidth) {
                    return true;
                }
            }
        }
    }
    return false;
}

void DecorationFade::reset() {
    hero = Fade();
    for (Decoration& d : decorations) {
        d.covering = false;
        d.opacity = 1.0f;
        d.previousOpacity = 1.0f;
        d.drawOpacity = 1.0f;
    }
}

float DecorationFade::opacity(const SceneObject* object) const {
    if (object == heroObject) {
        return hero.drawOpacity;
    }
    for (const Decoration& d : decorations) {
        if (d.object == object) {
            return d.drawOpacity;
        }
    }
    return 1.0f;
}

bool DecorationFade::covers(const SceneObject* object) const {
    for (const Decoration& d : decorations) {
        if (d.object == object) {
            return d.covering;
        }
    }
    return false;
}

void DecorationFade::snapshot() {
    hero.previousOpacity = hero.opacity;
    hero.drawOpacity = hero.opacity;
    for (Decoration& d : decorations) {
        d.previousOpacity = d.opacity;
        d.drawOpacity = d.opacity;
    }
}

void DecorationFade::blend(float fraction) {
    hero.drawOpacity = hero.previousOpacity + (hero.opacity - hero.previousOpacity) * std::clamp(fraction, 0.0f, 1.0f);
    for (Decoration& d : decorations) {
        d.drawOpacity = d.previousOpacity + (d.opacity - d.previousOpacity) * std::clamp(fraction, 0.0f, 1.0f);
    }
}

}  // namespace quarn::scene
