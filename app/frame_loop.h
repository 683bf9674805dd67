// The frame loop: timing, input, update, then the fixed chain of render passes.
#pragma once

namespace quarn {

// Runs until the window is flagged to close.
void runFrameLoop();

// Draws the full-screen quad (made on first use) with whatever program, textures and
// framebuffer the caller has bound.
void renderQuad();

}  // namespace quarn
