// Where the frame is bright: a small pass records which pixels of the scene's bright output
// hold anything but black (a bit each, an 8 x 8 pixel tile per texel), and the bloom blur
// draws only the 4 x 4 pixel blocks within its reach of them. Everywhere else the bloom
// stays black, as a blur of black is. The program, the bit target and the rectangles are
// made at start-up next to the render targets; the program is released at shutdown, the
// rest goes with the context.
#pragma once

#include <GL/glew.h>

namespace quarn {

constexpr GLsizei kBrightTileSize = 8;  // pixels; the marking program uses the same number

// Whether marking the tiles is worth its cost for a blur of `passes` passes over a target of
// width x height pixels. The marks are read back, which waits for the scene to be drawn; that
// costs more than a few passes over a small target (low quality in a small window) save.
bool brightTilesPayOff(int passes, GLsizei width, GLsizei height);

// For a bright output of width x height pixels.
void createBrightTiles(GLsizei width, GLsizei height);
void releaseBrightTiles();
// For a bright output that now has width x height pixels; after createBrightTiles.
void resizeBrightTiles(GLsizei width, GLsizei height);

// Finds the pixels of `brightTexture` that are not black, reads them back (waiting for the
// passes that drew it) and turns them, with the blur's reach round each, into rectangles
// of whole 4 x 4 blocks for drawBrightTiles. Ten passes of a three-texel kernel carry light
// at most five pixels each way. Leaves the viewport at the target's size and the default
// framebuffer bound.
void collectBrightTiles(GLuint brightTexture);

// Draws the collected rectangles with the program in use, like renderQuad but only there.
void drawBrightTiles();

}  // namespace quarn
