// The off-screen targets the frame renders into: shadow map, HDR scene with a bright
// output, the two bloom ping-pong buffers and, below high quality, the finished picture
// before it is scaled up. Made at start-up at the window's size (scaled by the quality) and
// re-sized with the window and the quality; they go with the context at shutdown.
#pragma once

#include <GL/glew.h>

namespace quarn {

// The shadow map's side, texels, whatever the window size: 4096 unless start-up picks a
// smaller map for a slow machine (shadowMapSize).
constexpr GLsizei kShadowMapSize = 4096;
extern GLsizei shadowMapSize;
// Both shadow maps hold 16-bit depths. Over the sun's 74 m deep box a step is 1.1 mm, well
// under the main pass's 7 mm bias, so no surface shadows itself; and the two 4096-texel maps
// take 64 MB instead of the 128 MB of the driver's own pick, memory a software rasterizer
// touches for the first time while the first frame is drawn (about a tenth of a second of
// the start).
constexpr GLenum kShadowMapFormat = GL_DEPTH_COMPONENT16;

extern GLuint hdrFramebuffer;
extern GLuint sceneColorTextures[2];  // 0: the scene, 1: its bright part
extern GLuint hdrDepthRenderbuffer;
extern GLuint pingpongFramebuffers[2];
extern GLuint pingpongTextures[2];
// The shadow map the main pass reads: the still casters' map with what moves drawn over it.
extern GLuint shadowFramebuffer;
extern GLuint shadowDepthTexture;
// The still casters alone, drawn only when the sun's box or one of them moves.
extern GLuint stillShadowFramebuffer;
extern GLuint stillShadowDepthTexture;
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

// Gives both shadow maps size x size texels, keeping their names; the scene redraws them
// in the next frame, since it sees the size change.
void resizeShadowMaps(GLsizei size);

}  // namespace quarn
