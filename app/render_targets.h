// The off-screen targets the frame renders into: shadow map, HDR scene with a bright
// output, and the two bloom ping-pong buffers. Made at start-up at the window's size and
// re-sized with the window; they go with the context at shutdown.
#pragma once

#include <GL/glew.h>

namespace quarn {

// The shadow map's side, texels, whatever the window size: 4096 unless start-up picks a
// smaller map for a slow machine (shadowMapSize).
constexpr GLsizei kShadowMapSize = 4096;
extern GLsizei shadowMapSize;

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

// Also fixes the sampler units of the post-processing and main programs.
void createRenderTargets();

// Gives the window-sized targets (scene, bloom, bright tiles) width x height pixels, keeping
// their names. The shadow map keeps its size.
void resizeRenderTargets(GLsizei width, GLsizei height);

// Gives both shadow maps size x size texels, keeping their names; the scene redraws them
// in the next frame, since it sees the size change.
void resizeShadowMaps(GLsizei size);

}  // namespace quarn
