// The keys that act once per press, handled by one GLFW key callback registered on the window
// at start-up: the function-key toggles F1 to F11 and F12 (the quality), ENTER or the keypad's
// ENTER (a new run, or the track chosen in the list), N (the next track) and TAB (the track
// list) on a card, UP and DOWN (the list's choice), P (pause), M (sound on or off), G (the
// ghost), V on a result card (watch the run) and B and V in the track list (watch the chosen
// track's best or last run); while a replay plays, P, LEFT, RIGHT, O and ENTER are its
// viewer's (app/replay.h). They flip the render settings, the scene's feature flags, the run, the mute and the
// ghost. Walking, turning, jumping and R are read each step through the input seam instead.
// Which key does what comes from the player's bindings (scene/key_bindings.h); the function
// keys F1-F11 are fixed. On the pause card O opens the settings card, which then takes the keys.
#pragma once

#include "scene/key_bindings.h"

struct GLFWwindow;

namespace quarn {

// Acts on presses only, so holding a key toggles once; window, scancode and mods are unused.
// Every change is first stamped for the game's steps through the input seam.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// While a frame is drawn the loop keeps polling for keys: the presses those polls hear are
// stamped at once but acted on here at the next frame's start, never between two passes.
void holdBackKeyActions(bool hold);
void actOnHeldBackKeys();

// A press of the key or gamepad button that holds a once-per-press action.
void actOnBinding(Binding binding);

}  // namespace quarn
