#include "scene/input.h"

#include <GLFW/glfw3.h>

namespace quarn {

namespace {
GlfwInput glfwInput;
InputSource* currentSource = &glfwInput;
}  // namespace

bool GlfwInput::keyDown(GLFWwindow* window, int key) {
    return glfwGetKey(window, key) == GLFW_PRESS;
}

bool GlfwInput::mouseButtonDown(GLFWwindow* window, int button) {
    return glfwGetMouseButton(window, button) == GLFW_PRESS;
}

void GlfwInput::cursorPosition(GLFWwindow* window, double* x, double* y) {
    glfwGetCursorPos(window, x, y);
}

bool ScriptedInput::keyDown(GLFWwindow*, int key) {
    if (taps.erase(key) > 0) {
        return true;
    }
    return keys.count(key) > 0;
}

bool ScriptedInput::mouseButtonDown(GLFWwindow*, int button) {
    return buttons.count(button) > 0;
}

void ScriptedInput::cursorPosition(GLFWwindow*, double* x, double* y) {
    *x = cursorX;
    *y = cursorY;
}

InputSource& input() {
    return *currentSource;
}

void setInputSource(InputSource* source) {
    currentSource = source != nullptr ? source : &glfwInput;
}

}  // namespace quarn
