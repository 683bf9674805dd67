// Where the frame is bright: a small pass marks the 8 x 8 pixel tiles of the scene's bright
// output that hold anything but black, and the bloom blur draws only the marked tiles and
// their neighbours. Everywhere else the bloom stays black, as a blur of black is. The
// program, the one-texel-per-tile target and the rectangles are made at start-up next to
// the render targets; the program is released at shutdown, the rest goes with the context.
#pragma once

#include <GL/glew.h>

namespace quarn {

constexpr GLsizei kBrightTileSize = 8;  // pixels; the marking program uses the same number

// For a bright output of width x height pixels.
void createBrightTiles(GLsizei width, GLsizei height);
void releaseBrightTiles();

// Marks the tiles of `brightTexture` that are not black, reads the marks back (waiting for
// the passes that drew it) and turns the marked tiles, with a tile's margin round each,
// into rectangles for drawBrightTiles. The margin covers the blur's reach: ten passes of a
// three-texel kernel carry light at most five pixels. Leaves the viewport at the target's
// size and the default framebuffer bound.
void collectBrightTiles(GLuint brightTexture);

// Draws the collected rectangles with the program in use, like renderQuad but only there.
void drawBrightTiles();

}  // namespace quarn
