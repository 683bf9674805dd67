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

// Draws the full-screen quad (made on first use) with whatever program, textures and
// framebuffer the caller has bound.
void renderQuad();

}  // namespace quarn
