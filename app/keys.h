// The function-key toggles F1 to F11, ENTER (a new run) and P (pause), handled by one GLFW
// key callback registered on the window at start-up. The toggles flip the render settings
// and the scene's feature flags.
#pragma once

struct GLFWwindow;

namespace quarn {

// Acts on presses only, so holding a key toggles once; window, scancode and mods are unused.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

}  // namespace quarn
