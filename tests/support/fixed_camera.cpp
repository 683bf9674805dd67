/*
 * Holds the scene's camera at a fixed pose for a test picture, and maps a world point to a pixel.
 * The mapping reads back the view and projection uniforms the main program last received, along
 * with the current viewport.
 */
#include "tests/support/fixed_camera.h"

#include <GL/glew.h>

#include "app/shell.h"

namespace quarn::test {

void holdCamera(scene::Scene& scene, const glm::vec3& eye, const glm::vec3& target) {
    scene::Camera& camera = *scene.camera;
    camera.followMode = false;
    camera.eye = eye;
    camera.direction = glm::normalize(target - eye);
    camera.up = glm::vec3(0.0f, 1.0f, 0.0f);
    camera.snapshotPose();
}

glm::ivec2 pixelOf(const glm::vec3& point) {
    const GLuint program = mainShader->program;
    glm::mat4 view(0.0f);
    glm::mat4 projection(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, "view"), &view[0][0]);
    glGetUniformfv(program, glGetUniformLocation(program, "projection"), &projection[0][0]);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The clip position is divided by w, and NDC [-1, 1] is mapped onto the viewport. With clip.x
    // / clip.w = 0 on an 800-wide viewport at x 0, the pixel column is 400.
    const glm::vec4 clip = projection * view * glm::vec4(point, 1.0f);
    return {viewport[0] + static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(viewport[2])),
            viewport[1] + static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(viewport[3]))};
}

}  // namespace quarn::test
