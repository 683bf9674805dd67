// How far each decoration (the arrows, the ring, the arch, the monitor) is faded out of the
// chase view: one that stands between the camera and the hero, or the ground the camera
// looks at, fades out, and back in once it no longer does. Owned by the Scene; stepped with
// the game's steps, read by the main and light-source passes.
#pragma once

#include <vector>

#include "scene/math.h"

namespace quarn::scene {

class Camera;
class Geometry;
class SceneObject;

// Fully out or back in over this long: quick enough to clear the view before the hero is
// lost behind a decoration, slow enough not to blink.
inline constexpr float kDecorationFadeTime = 0.2f;  // seconds

class DecorationFade {
public:
    // A decoration to watch; its triangles are read now (object-local, so it may move).
    void add(const Geometry* decoration);
    // One game step: every decoration that cuts a sight line from the camera's eye to the
    // hero's body or to the point ahead the chase looks at fades towards 0, the others back
    // towards 1. Only the chase fades anything: from the free camera all stay in sight.
    void update(const Camera& camera, const SceneObject& hero, float deltaTime);
    // All back in at once (a new run).
    void reset();

    // The drawn opacity, 0 (gone) .. 1 (drawn as designed); 1 for anything not watched.
    float opacity(const SceneObject* object) const;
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

    std::vector<Decoration> decorations;
};

}  // namespace quarn::scene
