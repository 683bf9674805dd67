// The function-key toggles F1 to F11, handled by one GLFW key callback.
#pragma once

struct GLFWwindow;

namespace quarn {

void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

}  // namespace quarn
