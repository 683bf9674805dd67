// The gamepad's once-per-press buttons and its connection messages, polled once per frame
// by the frame loop through the input seam. Walking, turning, jumping and R are asked for
// by the scene itself (scene/input.h); this part handles what belongs to the shell.
#pragma once

namespace quarn {

// Puts "Gamepad connected: NAME" or "Gamepad disconnected" on the status line when a pad
// comes or goes; a press of the new run's button (Start) begins a new run, a button bound to
// another once-per-press action acts, and a press of Back / Select shows or hides the help.
// While the settings card is open it takes every press. Call once per frame, after the events have been polled.
void pollGamepad();

// Forgets what earlier polls saw, as if no pad had been there.
void resetGamepadWatch();

}  // namespace quarn
