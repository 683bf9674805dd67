#include "scene/camera.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

#include "scene/input.h"
#include "scene/terrain_height.h"

namespace quarn::scene {

namespace {

// Mouse-look stops short of straight up or down, where the view would lose its up vector.
constexpr double kMaxPitch = 89.0 * 3.14159265358979323846 / 180.0;  // radians

// A critically damped spring of angular frequency w settles (to 2 % of a step) in about
// 4 / w seconds; 2 / w is the usual "smooth time" it is named by.
constexpr float kChaseSpring = 2.0f / kChaseHeightLag;  // per second

}  // namespace

Camera::Camera(const vec3& eye, const vec3& direction, const vec3& up, Shader* shader, GLFWwindow* window)
    : SceneObject(mat4(1.0f), window), shader(shader), eye(eye), direction(direction), up(up) {
    if (window != nullptr) {
        glfwGetWindowSize(window, &width, &height);
    }
    snapshotPose();
}

void Camera::snapshotPose() {
    previousEye = eye;
    previousDirection = direction;
    previousUp = up;
    drawEye = eye;
    drawDirection = direction;
    drawUp = up;
}

void Camera::blendPose(float fraction) {
    drawEye = fraction >= 1.0f || previousEye == eye ? eye : glm::mix(previousEye, eye, fraction);
    drawDirection = slerpDirection(previousDirection, direction, fraction);
    drawUp = slerpDirection(previousUp, up, fraction);
}

void Camera::update(float deltaTime) {
    InputSource& keys = input();
    const bool toggleDown = keys.keyDown(window, GLFW_KEY_L);
    if (toggleDown && !toggleKeyWasDown) {
        followMode = !followMode;
    }
    toggleKeyWasDown = toggleDown;
    if (followMode) {
        return;
    }

    const float step = speed * deltaTime;
    if (keys.keyDown(window, GLFW_KEY_W)) {
        eye += direction * step;
    }
    if (keys.keyDown(window, GLFW_KEY_S)) {
        eye -= direction * step;
    }
    if (keys.keyDown(window, GLFW_KEY_A)) {
        eye -= right * step;
    }
    if (keys.keyDown(window, GLFW_KEY_D)) {
        eye += right * step;
    }

    double cursorX = 0.0;
    double cursorY = 0.0;
    keys.cursorPosition(window, &cursorX, &cursorY);
    if (keys.mouseButtonDown(window, GLFW_MOUSE_BUTTON_LEFT)) {
        mouseLook(deltaTime, cursorX, cursorY);
    } else {
        previousCursorX = -1.0;
        previousCursorY = -1.0;
    }
}

void Camera::mouseLook(float deltaTime, double cursorX, double cursorY) {
    // A negative previous position means the drag has just begun: no jump on the first step.
    const double dx = previousCursorX < 0.0 ? 0.0 : cursorX - previousCursorX;
    const double dy = previousCursorY < 0.0 ? 0.0 : previousCursorY - cursorY;
    previousCursorX = cursorX;
    previousCursorY = cursorY;

    // Cursor right turns right (yaw up), cursor up looks up (window y grows downwards).
    yaw = static_cast<float>(yaw + deltaTime * dx);
    pitch = static_cast<float>(std::clamp(pitch + deltaTime * dy, -kMaxPitch, kMaxPitch));

    const vec3 d(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    direction = d / glm::length(d);
    right = glm::normalize(glm::cross(d, up));
}

void Camera::follow(const SceneObject* target) {
    chaseHeight = target->getPosition().y;
    chaseHeightRate = 0.0f;
    chaseStarted = true;
    chase(target);
}

void Camera::follow(const SceneObject* target, float deltaTime) {
    if (!chaseStarted) {
        follow(target);
        return;
    }
    // The spring's exact solution over the step, so any step length stays stable: the
    // offset x from the target and its rate v decay as (x + (v + w x) t) e^(-w t).
    const float goal = target->getPosition().y;
    const float offset = chaseHeight - goal;
    const float w = kChaseSpring;
    const float decay = std::exp(-w * deltaTime);
    const float carried = chaseHeightRate + w * offset;
    chaseHeight = goal + (offset + carried * deltaTime) * decay;
    chaseHeightRate = (chaseHeightRate - w * carried * deltaTime) * decay;
    chase(target);
}

void Camera::chase(const SceneObject* target) {
    const vec3 p = target->getPosition();
    const vec3 o = target->getOrientation();
    // Aimed from last step's eye, at the ground ahead as high as the lagging chase; the eye
    // then moves to its new point behind the target.
    const vec3 aim(p.x + kChaseLookAhead * o.x, chaseHeight, p.z + kChaseLookAhead * o.z);
    direction = glm::normalize(aim - eye);
    eye = vec3(target->modelMatrix * vec4(0.0f, kChaseBehind, kChaseAbove, 1.0f));
    eye.y = chaseHeight + kChaseAbove;
    float ground = 0.0f;
    if (terrain != nullptr && terrain->heightAt(eye.x, eye.z, &ground)) {
        eye.y = std::max(eye.y, ground + kEyeClearance);
    }
}

}  // namespace quarn::scene
