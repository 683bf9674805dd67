// The off-screen targets the frame renders into: shadow map, HDR scene with a bright
// output, the two bloom ping-pong buffers and, below high quality, the finished picture
// before it is scaled up. Made at start-up at the window's size (scaled by the quality) and
// re-sized with the window and the quality; they go with the context at shutdown.
#pragma once

#include <GL/glew.h>

#include "app/bright_tiles.h"

namespace quarn {

// The shadow map's side, texels, whatever the window size: 4096 unless start-up picks a
// smaller map for a slow machine (RenderTargets::shadowMapSize).
constexpr GLsizei kShadowMapSize = 4096;
// Both shadow maps hold 16-bit depths. Over the sun's 74 m deep box a step is 1.1 mm, well
// under the main pass's 7 mm bias, so no surface shadows itself; and the two 4096-texel maps
// take 64 MB instead of the 128 MB of the driver's own pick, memory a software rasterizer
// touches for the first time while the first frame is drawn (about a tenth of a second of
// the start).
constexpr GLenum kShadowMapFormat = GL_DEPTH_COMPONENT16;

// Every off-screen target of the frame, its GL names and its sizes: made, resized and read
// here and nowhere else. The names are plain and are not deleted: they go with the context.
struct RenderTargets {
    GLuint hdrFramebuffer = 0;
    GLuint sceneColorTextures[2] = {0, 0};  // 0: the scene, 1: its bright part
    GLuint hdrDepthRenderbuffer = 0;
    GLuint pingpongFramebuffers[2] = {0, 0};
    GLuint pingpongTextures[2] = {0, 0};
    // The shadow map the main pass reads: the still casters' map with what moves drawn over it.
    GLuint shadowFramebuffer = 0;
    GLuint shadowDepthTexture = 0;
    // The still casters alone, drawn only when the sun's box or one of them moves.
    GLuint stillShadowFramebuffer = 0;
    GLuint stillShadowDepthTexture = 0;
    // Below high quality the post-processing pass writes the finished picture here, at the
    // targets' size, and it is scaled up onto the screen from it; 8 bits a channel, like the
    // screen.
    GLuint upscaleFramebuffer = 0;
    GLuint upscaleTexture = 0;
    // The size the window-sized targets have now: the window's, or less at a lower quality.
    GLsizei width = 0;   // pixels
    GLsizei height = 0;  // pixels
    // Both shadow maps' side, texels.
    GLsizei shadowMapSize = kShadowMapSize;
    // Where the bright output holds anything: the bloom blur's work list, at the targets' size.
    BrightTiles brightTiles;

    // At the window's size scaled by renderSettings.quality. Also fixes the sampler units of
    // the post-processing and main programs, and hands the HDR target's depth buffer to the
    // text renderer.
    void create();

    // Gives the window-sized targets (scene, bloom, bright tiles, upscale) width x height
    // pixels, keeping their names: the window's size scaled by the quality. The shadow map
    // keeps its size.
    void resize(GLsizei newWidth, GLsizei newHeight);

    // Gives both shadow maps size x size texels, keeping their names; the scene redraws them
    // in the next frame, since it sees the size change.
    void resizeShadowMaps(GLsizei size);
};

// The game's one set, made at start-up.
extern RenderTargets renderTargets;

}  // namespace quarn
