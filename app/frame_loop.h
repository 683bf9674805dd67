// The frame loop: timing, input, update, then the fixed chain of render passes.
#pragma once

namespace quarn {

// Runs until the window is flagged to close.
void runFrameLoop();

// The size in pixels of the window's framebuffer, which the last pass to the screen fills.
// GLFW's unless a test has stood in another (0 x 0 is a minimised window).
using ScreenSizeSource = void (*)(int* width, int* height);
// Null restores GLFW's.
void setScreenSizeSource(ScreenSizeSource source);

// The end of a pass, or a wait for its pixels: what was issued goes to the driver, and until
// it is drawn the main thread polls for keys every 2 ms instead of blocking in the driver,
// deaf to the keyboard (a software renderer draws a pass in tens of milliseconds).
void pollWhileDrawing();

// Draws the full-screen quad (made on first use) with whatever program, textures and
// framebuffer the caller has bound.
void renderQuad();

}  // namespace quarn
