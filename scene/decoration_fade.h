// How far each decoration (the arrows, the ring, the arch, the monitor) is faded out of the
// chase view: one that stands between the camera and the hero, or the track ahead of it,
// fades out, and back in once it no longer does. The hero itself turns see-through while its
// body hides a rock ahead. Owned by the Scene; stepped with the game's steps, read by the
// main and light-source passes.
#pragma once

#include <vector>

#include "base/math.h"

namespace quarn::scene {

class Camera;
class Geometry;
class SceneObject;

// Fully out or back in over this long: quick enough to clear the view before the hero is
// lost behind a decoration, slow enough not to blink.
inline constexpr float kDecorationFadeTime = 0.2f;  // seconds
// The track this far ahead of the hero stays in sight: at walking speed, a second and a half
// to see a rock coming and steer round it.
inline constexpr float kSightAhead = 15.0f;  // metres
// A rock this near ahead of the hero stays in sight past every decoration: at walking speed,
// two and a half seconds to see it coming round a bend and steer by it.
inline constexpr float kRockSightAhead = 25.0f;  // metres
// The hero's opacity while it hides a rock ahead: most of the rock shows through the screen
// door, and the hero is still plainly there.
inline constexpr float kHeroSeeThrough = 0.35f;

class DecorationFade {
public:
    // A decoration to watch; its triangles are read now (object-local, so it may move).
    void add(const Geometry* decoration);
    // A rock the hero must not hide: a sphere of radius metres about the object's origin.
    void addRock(const SceneObject* rock, float radius);
    // One game step: every decoration that cuts a sight line from the camera's eye to the
    // hero's body, to the point ahead the chase looks at, to the track up to kSightAhead
    // ahead or to a rock in front of him up to kRockSightAhead away fades towards 0, the others back towards 1; the hero fades towards
    // kHeroSeeThrough while it stands in a sight line to a rock within kSightAhead ahead, or
    // while `heroHidesTheWinSpot` (on the crate but off its green square, which his body
    // hides from the chase camera behind and above him).
    // Only the chase fades anything: from the free camera all stay in sight.
    void update(const Camera& camera, const SceneObject& hero, float deltaTime, bool heroHidesTheWinSpot);
    // All back in at once (a new run).
    void reset();

    // The drawn opacity, 0 (gone) .. 1 (drawn whole); the hero's (see heroOpacity);
    // 1 for anything else.
    float opacity(const SceneObject* object) const;
    // The hero's drawn opacity, kHeroSeeThrough .. 1.
    float heroOpacity() const { return hero.drawOpacity; }
    // Whether the hero hid a rock ahead in the last update.
    bool heroCovers() const { return hero.covering; }
    // Whether the object cuts any of the sight lines of the last update.
    bool covers(const SceneObject* object) const;

    void snapshot();
    void blend(float fraction);

private:
    struct Decoration {
        const Geometry* object = nullptr;
        std::vector<vec3> corners;  // three a triangle, in the object's frame
        vec3 low = vec3(0.0f);      // their box
        vec3 high = vec3(0.0f);
        bool covering = false;
        float opacity = 1.0f;
        float previousOpacity = 1.0f;
        float drawOpacity = 1.0f;
    };
    // Whether the segment from a to b (object frame) crosses one of its triangles.
    static bool cuts(const Decoration& decoration, const vec3& a, const vec3& b);
    struct Fade {
        bool covering = false;
        float opacity = 1.0f;
        float previousOpacity = 1.0f;
        float drawOpacity = 1.0f;
    };
    struct Rock {
        const SceneObject* object = nullptr;
        float radius = 0.0f;
    };
    // Whether the hero's body stands in the eye's sight of a rock within kSightAhead ahead.
    bool heroHidesARock(const Camera& camera, const SceneObject& hero) const;

    std::vector<Decoration> decorations;
    std::vector<Rock> rocks;
    Fade hero;
    const SceneObject* heroObject = nullptr;  // the hero of the last update
};

}  // namespace quarn::scene
