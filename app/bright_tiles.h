// Where the frame is bright: the lit scene and the sky mark the 8 x 8 pixel tiles of the
// HDR target that hold a pixel bright enough to bloom, and the bloom blur draws only the
// marked tiles and their neighbours. Everywhere else the bloom is black, as a blur of black
// is. A shader storage buffer and the rectangles made from it, created at start-up next to
// the render targets; they go with the context.
//
// The buffer (std430, binding 0; the programs declare it as "BrightTiles"):
//   uint columns, rows            - tiles across and down
//   uint pad[2]
//   uint marks[columns * rows]    - non-zero where a bright fragment was drawn, row by row
#pragma once

#include <GL/glew.h>

namespace quarn {

constexpr GLsizei kBrightTileSize = 8;  // pixels; the shaders use the same number

// For a target of width x height pixels.
void createBrightTiles(GLsizei width, GLsizei height);

// Clears the marks before the passes that set them (the lit scene and the sky).
void clearBrightTiles();

// Reads the marks (waiting for the passes that set them) and turns the marked tiles, with
// a tile's margin round each, into rectangles for drawBrightTiles. The margin is the
// blur's reach: ten passes of a three-texel kernel carry light at most five pixels.
void collectBrightTiles();

// Draws the collected rectangles with the program in use, like renderQuad but only there.
void drawBrightTiles();

}  // namespace quarn
