#include "scene/frustum.h"

namespace quarn::scene {

Frustum::Frustum(const mat4& projectionView) {
    // A point is inside when -w <= x, y, z <= w in clip space; each inequality is a plane
    // whose coefficients are a sum or difference of the matrix's rows (m[column][row]).
    auto row = [&projectionView](int r) {
        return vec4(projectionView[0][r], projectionView[1][r], projectionView[2][r], projectionView[3][r]);
    };
    const vec4 x = row(0);
    const vec4 y = row(1);
    const vec4 z = row(2);
    const vec4 w = row(3);
    planes = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (vec4& plane : planes) {
        // Unit normals make the plane value a distance in world units.
        const float length = glm::length(vec3(plane));
        if (length > 0.0f) {
            plane /= length;
        }
    }
}

bool Frustum::intersectsBox(const vec3& min, const vec3& max) const {
    for (const vec4& plane : planes) {
        // The corner furthest along the plane's normal: if even that one is behind the
        // plane, the whole box is.
        const vec3 corner(plane.x >= 0.0f ? max.x : min.x, plane.y >= 0.0f ? max.y : min.y,
                          plane.z >= 0.0f ? max.z : min.z);
        if (glm::dot(vec3(plane), corner) + plane.w < 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace quarn::scene
