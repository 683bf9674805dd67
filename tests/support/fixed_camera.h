// A camera held still for a test's picture, and where a point of the world lands in the
// picture the frame's passes drew from it.
#pragma once

#include <glm/glm.hpp>

#include "scene/scene.h"

namespace quarn::test {

// The scene's camera free of the hero at `eye`, looking at `target` with the world's up,
// and drawn there (not on its way from where it was).
void holdCamera(scene::Scene& scene, const glm::vec3& eye, const glm::vec3& target);

// The pixel, from the lower left of the target, where the last main pass drew `point`: by
// the view and projection that pass gave the main program and the viewport it left.
glm::ivec2 pixelOf(const glm::vec3& point);

}  // namespace quarn::test
