// The text overlay: frame rate and time, help lines, status message, end-of-run banner.
#pragma once

namespace quarn {

// Draws into whatever framebuffer is bound.
void renderHud();

}  // namespace quarn
