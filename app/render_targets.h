// The off-screen targets the frame renders into: shadow map, HDR scene with a bright
// output, the two bloom ping-pong buffers and, below high quality, the finished picture
// before it is scaled up. Made at start-up at the window's size (scaled by the quality) and
// re-sized with the window and the quality; they go with the context at shutdown.
#pragma once

#include <GL/glew.h>

namespace quarn {

constexpr GLsizei kShadowMapSize = 4096;  // pixels, whatever the window size

extern GLuint hdrFramebuffer;
extern GLuint sceneColorTextures[2];  // 0: the scene, 1: its bright part
extern GLuint hdrDepthRenderbuffer;
extern GLuint pingpongFramebuffers[2];
extern GLuint pingpongTextures[2];
extern GLuint shadowFramebuffer;
extern GLuint shadowDepthTexture;
// Below high quality the post-processing pass writes the finished picture here, at the
// targets' size, and it is scaled up onto the screen from it; 8 bits a channel, like the
// screen.
extern GLuint upscaleFramebuffer;
extern GLuint upscaleTexture;
// The size the window-sized targets have now: the window's, or less at a lower quality.
extern GLsizei renderTargetWidth;   // pixels
extern GLsizei renderTargetHeight;  // pixels

// At the window's size scaled by renderSettings.quality. Also fixes the sampler units of the
// post-processing and main programs.
void createRenderTargets();

// Gives the window-sized targets (scene, bloom, bright tiles, upscale) width x height
// pixels, keeping their names: the window's size scaled by the quality. The shadow map
// keeps its size.
void resizeRenderTargets(GLsizei width, GLsizei height);

}  // namespace quarn
