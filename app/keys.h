// The function-key toggles F1 to F11, F12 (the quality), ENTER (a new run), P (pause) and M
// (sound on or off), handled by one GLFW key callback registered on the window at start-up.
// They flip the render settings, the scene's feature flags and the mute.
#pragma once

struct GLFWwindow;

namespace quarn {

// Acts on presses only, so holding a key toggles once; window, scancode and mods are unused.
// Every change is first stamped for the game's steps through the input seam.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// While a frame is drawn the loop keeps polling for keys: the presses those polls hear are
// stamped at once but acted on here at the next frame's start, never between two passes.
void holdBackKeyActions(bool hold);
void actOnHeldBackKeys();

}  // namespace quarn
