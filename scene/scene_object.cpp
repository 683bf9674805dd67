/*
 * Reads and writes modelMatrix's translation column as the object's position, and keeps drawMatrix
 * between the pose before a step (snapshotPose, called first) and the current one (blendPose).
 */
#include "scene/scene_object.h"

namespace quarn::scene {

vec3 SceneObject::getPosition() const {
    return vec3(modelMatrix[3][0], modelMatrix[3][1], modelMatrix[3][2]);
}

void SceneObject::setPosition(float x, float y, float z) {
    modelMatrix[3][0] = x;
    modelMatrix[3][1] = y;
    modelMatrix[3][2] = z;
}

vec3 SceneObject::getOrientation() const {
    return extractEulerAngles(modelMatrix);
}

void SceneObject::snapshotPose() {
    previousModelMatrix = modelMatrix;
    drawMatrix = modelMatrix;
}

void SceneObject::blendPose(float fraction) {
    // Fraction 0 draws the remembered pose, 1 the current one.
    drawMatrix = interpolatePose(previousModelMatrix, modelMatrix, fraction);
}

}  // namespace quarn::scene
