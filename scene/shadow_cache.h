// What the shadow pass keeps from frame to frame: where the sun's box stands, which still
// casters the still map holds and where they stood when it was drawn, and the patches of the
// frame's map that movers drew over since. Owned by the Scene; it holds no GL names.
//
// The box stands on whole texels of the map in the light's frame and moves only when the
// hero has gone kShadowBoxSlack from its centre, so between moves the still casters' depths
// stay exact and their shadows stay put on the ground as the hero walks.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math.h"

namespace quarn::scene {

class SceneObject;

// The sun's orthographic box: this wide and high across the light, 1 to 75 m deep along it.
constexpr float kShadowBoxWidth = 200.0f;  // metres
// The box's eye stays put until the wanted eye is this far from it along any of the light
// frame's axes. Everything the chase camera sees within 92 m of the hero keeps its shadow;
// walking, the still map is drawn about once in 8 m.
constexpr float kShadowBoxSlack = 8.0f;  // metres

// A rectangle of texels of the shadow map: x0 <= x < x1, y0 <= y < y1.
struct TexelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The texels that a world box (its eight corners carried by `model`) can cover in a map
// `texels` wide seen through lightSpace, with one texel to spare each way, clipped to the map.
TexelRect texelRectOf(const mat4& lightSpace, const mat4& model, const vec3& min, const vec3& max, int texels);

// The light's frame without its translation: the box's axes, fixed with the sun.
mat4 lightRotation(const vec3& sunDirection);

class ShadowCache {
public:
    // The point nearest `eye` (light frame, metres) whose x and y are whole texels of a map
    // `texels` wide across the box (z too, in the same steps).
    static vec3 snapToTexels(const vec3& eye, int texels);

    // Puts the box's eye for the hero's wanted eye (light frame) on a map `texels` wide:
    // where it was while the wanted eye is within kShadowBoxSlack of it on every axis and
    // the map's size is the same, else snapped to the wanted eye. True when it moved.
    bool placeBox(const vec3& wantedEye, int texels);

    // The light's view of the box as it stands.
    mat4 lightView(const vec3& sunDirection) const;

    bool placed = false;
    vec3 boxEye = vec3(0.0f);  // light frame, metres
    // Side of the map the box stands on, texels: the frame's shadow pass says; until then
    // the full-size map's.
    int texels = 4096;

    // The still map as last drawn: valid once drawn and until the box moves; the casters it
    // holds and their draw matrices then.
    bool stillMapValid = false;
    std::vector<const SceneObject*> stillCasters;
    std::vector<mat4> stillPoses;
    // Patches of the frame's map that the movers drew over since the still map was copied
    // into it: copied back from the still map before they are drawn again.
    std::vector<TexelRect> moverPatches;

    // How often the still map has been drawn: lets tests and the benchmark see the cache work.
    uint64_t stillDraws = 0;
};

}  // namespace quarn::scene
