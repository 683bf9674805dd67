// Where the frame is bright: a small pass records which pixels of the scene's bright output
// hold anything but black (a bit each, an 8 x 8 pixel tile per texel), and the bloom blur
// draws only the 4 x 4 pixel blocks within its reach of them. Everywhere else the bloom
// stays black, as a blur of black is. The program, the bit target and the rectangles are
// part of the render targets, made and resized with them; the program is released at
// shutdown, the rest goes with the context.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/shader.h"

namespace quarn {

constexpr GLsizei kBrightTileSize = 8;  // pixels; the marking program uses the same number

// Whether marking the tiles is worth its cost for a blur of `passes` passes over a target of
// width x height pixels. The marks are read back, which waits for the scene to be drawn; that
// costs more than a few passes over a small target (low quality in a small window) save.
bool brightTilesPayOff(int passes, GLsizei width, GLsizei height);

// The marking program, its bit target, the rectangles' buffers and the work lists, owned by
// the render targets beside the bloom targets they serve. GL names are plain and are not
// deleted: they go with the context.
class BrightTiles {
public:
    // For a bright output of width x height pixels.
    void create(GLsizei width, GLsizei height);
    // Releases the program, before the context goes.
    void release();
    // For a bright output that now has width x height pixels; after create.
    void resize(GLsizei width, GLsizei height);

    // Finds the pixels of `brightTexture` that are not black, reads them back (waiting for
    // the passes that drew it) and turns them, with the blur's reach round each, into
    // rectangles of whole 4 x 4 blocks for draw. Ten passes of a three-texel kernel carry
    // light at most five pixels each way. Leaves the viewport at the target's size and the
    // default framebuffer bound.
    void collect(GLuint brightTexture);

    // Draws the collected rectangles with the program in use, like renderQuad but only there.
    void draw() const;

private:
    void addRectangle(GLsizei column0, GLsizei column1, GLsizei row0, GLsizei row1);
    size_t at(GLsizei column, GLsizei row) const;
    bool unpackTileBits();
    void growByReach();
    void markNeededCells();
    bool sameRun(GLsizei row, GLsizei column, GLsizei end) const;
    void buildRectangles();

    std::unique_ptr<Shader> markShader;
    GLuint markFramebuffer = 0;
    GLuint markTexture = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLsizei targetWidth = 0;
    GLsizei targetHeight = 0;
    GLsizei tileColumns = 0;
    GLsizei tileRows = 0;
    GLsizei columns = 0;  // cells across
    GLsizei rows = 0;     // cells down
    size_t wordsPerRow = 0;
    std::vector<uint16_t> tileBits;     // four a tile, as the marking program writes them
    std::vector<uint64_t> lit;          // a bit a pixel, wordsPerRow words a row: not black
    std::vector<uint64_t> litGrownX;    // the same, grown along x by the blur's reach
    std::vector<uint64_t> inReach;      // and along y: every pixel the blur can light
    std::vector<unsigned char> needed;  // per cell: holds a pixel of `inReach`
    std::vector<unsigned char> done;    // per cell: already inside a rectangle
    std::vector<float> vertices;        // the rectangles, 5 floats a vertex
};

}  // namespace quarn
