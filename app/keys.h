// The function-key toggles F1 to F11, ENTER (a new run), P (pause) and M (sound on or off),
// handled by one GLFW key callback registered on the window at start-up. They flip the render
// settings, the scene's feature flags and the mute.
#pragma once

struct GLFWwindow;

namespace quarn {

// Acts on presses only, so holding a key toggles once; window, scancode and mods are unused.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

}  // namespace quarn
