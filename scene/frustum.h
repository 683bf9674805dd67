// The camera's view volume as six planes, for skipping objects that cannot be seen.
// A value type: whoever culls builds one per pass from projection·view.
#pragma once

#include <array>

#include "base/math.h"

namespace quarn::scene {

class Frustum {
public:
    // projectionView maps world space to clip space (depth -1..1).
    explicit Frustum(const mat4& projectionView);

    // World-space axis-aligned box. Conservative: never false for a box that reaches into
    // the volume; may be true for some boxes just outside a corner.
    bool intersectsBox(const vec3& min, const vec3& max) const;

    // Left, right, bottom, top, near, far: (normal, d), normal unit length pointing inwards,
    // so a point p is inside when dot(normal, p) + d >= 0.
    std::array<vec4, 6> planes{};
};

}  // namespace quarn::scene
