/*
 * Maps a model's box to the shadow-map texels it can cover, gives the sun's rotation, and keeps
 * the shadow box's eye on whole texels. placeBox must run before lightView, which builds its
 * translation from the boxEye that placeBox stored.
 */
#include "scene/shadow_cache.h"

#include <algorithm>
#include <cmath>

namespace quarn::scene {

TexelRect texelRectOf(const mat4& lightSpace, const mat4& model, const vec3& min, const vec3& max, int texels) {
    const mat4 toClip = lightSpace * model;
    vec2 low(0.0f);
    vec2 high(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0 of corner picks x, bit 1 picks y and bit 2 picks z: corner 5 is (max.x, min.y,
        // max.z).
        const vec3 p((corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                     (corner & 4) != 0 ? max.z : min.z);
        const vec4 clip = toClip * vec4(p, 1.0f);
        // Orthographic: w stays 1. Clip -1..1 to texels 0..texels.
        const vec2 texel = (vec2(clip) / clip.w * 0.5f + 0.5f) * static_cast<float>(texels);
        low = corner == 0 ? texel : glm::min(low, texel);
        high = corner == 0 ? texel : glm::max(high, texel);
    }
    TexelRect rect;
    // Floor and ceil, then one texel more each way, then clamp to the map: a low.x of 10.3 gives
    // x0 = 9.
    rect.x0 = std::clamp(static_cast<int>(std::floor(low.x)) - 1, 0, texels);
    rect.y0 = std::clamp(static_cast<int>(std::floor(low.y)) - 1, 0, texels);
    rect.x1 = std::clamp(static_cast<int>(std::ceil(high.x)) + 1, 0, texels);
    rect.y1 = std::clamp(static_cast<int>(std::ceil(high.y)) + 1, 0, texels);
    return rect;
}

mat4 lightRotation(const vec3& sunDirection) {
    return lookAt(vec3(0.0f), sunDirection, vec3(0.0f, 1.0f, 0.0f));
}

vec3 ShadowCache::snapToTexels(const vec3& eye, int texels) {
    // One texel's width in metres: 200 / 4096 ≈ 0.049 m on the full map.
    const float texel = kShadowBoxWidth / static_cast<float>(texels);
    return glm::round(eye / texel) * texel;
}

bool ShadowCache::placeBox(const vec3& wantedEye, int mapTexels) {
    const vec3 offset = glm::abs(wantedEye - boxEye);
    const bool within = offset.x <= kShadowBoxSlack && offset.y <= kShadowBoxSlack && offset.z <= kShadowBoxSlack;
    // A change of map size moves the box even inside the slack, since the old snapping no longer
    // fits the new texels.
    if (placed && within && mapTexels == texels) {
        return false;
    }
    placed = true;
    texels = mapTexels;
    boxEye = snapToTexels(wantedEye, mapTexels);
    return true;
}

mat4 ShadowCache::lightView(const vec3& sunDirection) const {
    // lookAt from the box's eye: the same rotation, the eye's light-frame position taken off.
    mat4 view = lightRotation(sunDirection);
    view[3] = vec4(-boxEye, 1.0f);
    return view;
}

}  // namespace quarn::scene
