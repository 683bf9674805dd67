#include "app/bright_tiles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame_loop.h"
#include "gfx/shader.h"

namespace quarn {

namespace {

// Ten passes of a three-texel kernel, five in each direction, carry light this far.
constexpr int kBlurReach = 5;  // pixels, each way along x and along y
// The rasterizer shades 4 x 4 pixel blocks: drawing any pixel of one costs the whole block.
constexpr GLsizei kCellSize = 4;  // pixels

}  // namespace

// Adds the rectangle of cells [column0, column1) x [row0, row1) as two triangles with the
// full-screen quad's layout: x, y, z in clip space, then u, v.
void BrightTiles::addRectangle(GLsizei column0, GLsizei column1, GLsizei row0, GLsizei row1) {
    const auto across = [](GLsizei cell, GLsizei size) {
        return std::min(1.0f, static_cast<float>(cell * kCellSize) / static_cast<float>(size));
    };
    const float x0 = across(column0, targetWidth);
    const float x1 = across(column1, targetWidth);
    const float y0 = across(row0, targetHeight);
    const float y1 = across(row1, targetHeight);
    const std::array<std::array<float, 2>, 6> corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}}};
    for (const auto& corner : corners) {
        vertices.insert(vertices.end(), {corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f, corner[0], corner[1]});
    }
}

size_t BrightTiles::at(GLsizei column, GLsizei row) const {
    return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
}

// Spreads the program's tile bits into rows of pixel bits: bit i of word w in row y is
// pixel (64 w + i, y). Bits past the right or top edge are dropped. Returns whether any
// pixel is lit.
bool BrightTiles::unpackTileBits() {
    std::fill(lit.begin(), lit.end(), 0);
    bool any = false;
    for (GLsizei tileRow = 0; tileRow < tileRows; ++tileRow) {
        for (GLsizei tileColumn = 0; tileColumn < tileColumns; ++tileColumn) {
            const size_t tile = static_cast<size_t>(tileRow) * static_cast<size_t>(tileColumns) +
                                static_cast<size_t>(tileColumn);
            const uint16_t* words = &tileBits[4 * tile];
            if ((words[0] | words[1] | words[2] | words[3]) == 0) {
                continue;
            }
            any = true;
            const size_t x = static_cast<size_t>(tileColumn) * kBrightTileSize;
            for (GLsizei line = 0; line < kBrightTileSize; ++line) {
                const GLsizei y = tileRow * kBrightTileSize + line;
                if (y >= targetHeight) {
                    break;
                }
                const uint64_t byte = (words[line / 2] >> ((line % 2) * 8)) & 0xFFu;
                // A tile's eight pixels never straddle two words.
                lit[static_cast<size_t>(y) * wordsPerRow + x / 64] |= byte << (x % 64);
            }
        }
    }
    const size_t tail = static_cast<size_t>(targetWidth) % 64;
    if (tail != 0) {
        for (size_t y = 0; y < static_cast<size_t>(targetHeight); ++y) {
            lit[y * wordsPerRow + wordsPerRow - 1] &= (uint64_t{1} << tail) - 1;
        }
    }
    return any;
}

// Every pixel within the blur's reach of a lit one, along x and then along y.
void BrightTiles::growByReach() {
    const size_t tail = static_cast<size_t>(targetWidth) % 64;
    for (size_t y = 0; y < static_cast<size_t>(targetHeight); ++y) {
        const uint64_t* in = &lit[y * wordsPerRow];
        uint64_t* out = &litGrownX[y * wordsPerRow];
        for (size_t w = 0; w < wordsPerRow; ++w) {
            uint64_t grown = in[w];
            const uint64_t before = w > 0 ? in[w - 1] : 0;
            const uint64_t after = w + 1 < wordsPerRow ? in[w + 1] : 0;
            if ((grown | before | after) == 0) {
                out[w] = 0;
                continue;
            }
            for (int s = 1; s <= kBlurReach; ++s) {
                // From the pixels s to the left (lower x) and s to the right.
                grown |= (in[w] << s) | (before >> (64 - s));
                grown |= (in[w] >> s) | (after << (64 - s));
            }
            out[w] = grown;
        }
        // Nothing beyond the right edge.
        if (tail != 0) {
            out[wordsPerRow - 1] &= (uint64_t{1} << tail) - 1;
        }
    }
    for (GLsizei y = 0; y < targetHeight; ++y) {
        const GLsizei first = std::max(0, y - kBlurReach);
        const GLsizei last = std::min(targetHeight - 1, y + kBlurReach);
        for (size_t w = 0; w < wordsPerRow; ++w) {
            uint64_t grown = 0;
            for (GLsizei from = first; from <= last; ++from) {
                grown |= litGrownX[static_cast<size_t>(from) * wordsPerRow + w];
            }
            inReach[static_cast<size_t>(y) * wordsPerRow + w] = grown;
        }
    }
}

// A cell is needed when any of its pixels can be lit.
void BrightTiles::markNeededCells() {
    std::fill(needed.begin(), needed.end(), 0);
    for (GLsizei row = 0; row < rows; ++row) {
        const GLsizei y0 = row * kCellSize;
        const GLsizei y1 = std::min(targetHeight, y0 + kCellSize);
        for (size_t w = 0; w < wordsPerRow; ++w) {
            uint64_t any = 0;
            for (GLsizei y = y0; y < y1; ++y) {
                any |= inReach[static_cast<size_t>(y) * wordsPerRow + w];
            }
            // Bits past the right edge are clear, so no cell past the last is marked.
            for (GLsizei bit = 0; any != 0 && bit < 64; bit += kCellSize) {
                if (((any >> bit) & ((uint64_t{1} << kCellSize) - 1)) != 0) {
                    needed[at(static_cast<GLsizei>(w * 64 / kCellSize) + bit / kCellSize, row)] = 1;
                }
            }
        }
    }
}

// Whether row holds exactly the run [column, end) of needed cells not yet drawn, bounded on
// both sides, so that a rectangle may go on down into it.
bool BrightTiles::sameRun(GLsizei row, GLsizei column, GLsizei end) const {
    for (GLsizei c = column; c < end; ++c) {
        if (needed[at(c, row)] == 0 || done[at(c, row)] != 0) {
            return false;
        }
    }
    return (column == 0 || needed[at(column - 1, row)] == 0) && (end == columns || needed[at(end, row)] == 0);
}

// One rectangle per run of needed cells along a row, carried down while the rows below
// hold the same run: every needed pixel is drawn exactly once.
void BrightTiles::buildRectangles() {
    std::fill(done.begin(), done.end(), 0);
    vertices.clear();
    for (GLsizei row = 0; row < rows; ++row) {
        GLsizei column = 0;
        while (column < columns) {
            if (needed[at(column, row)] == 0 || done[at(column, row)] != 0) {
                ++column;
                continue;
            }
            GLsizei end = column;
            while (end < columns && needed[at(end, row)] != 0 && done[at(end, row)] == 0) {
                ++end;
            }
            GLsizei bottom = row + 1;
            while (bottom < rows && sameRun(bottom, column, end)) {
                ++bottom;
            }
            for (GLsizei r = row; r < bottom; ++r) {
                std::fill(done.begin() + static_cast<std::ptrdiff_t>(at(column, r)),
                          done.begin() + static_cast<std::ptrdiff_t>(at(end, r)), 1);
            }
            addRectangle(column, end, row, bottom);
            column = end;
        }
    }
}

void BrightTiles::resize(GLsizei width, GLsizei height) {
    targetWidth = width;
    targetHeight = height;
    tileColumns = (width + kBrightTileSize - 1) / kBrightTileSize;
    tileRows = (height + kBrightTileSize - 1) / kBrightTileSize;
    columns = (width + kCellSize - 1) / kCellSize;
    rows = (height + kCellSize - 1) / kCellSize;
    wordsPerRow = (static_cast<size_t>(width) + 63) / 64;
    tileBits.assign(4 * static_cast<size_t>(tileColumns) * static_cast<size_t>(tileRows), 0);
    lit.assign(wordsPerRow * static_cast<size_t>(height), 0);
    litGrownX.assign(lit.size(), 0);
    inReach.assign(lit.size(), 0);
    needed.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    done.assign(needed.size(), 0);
    vertices.clear();
    if (markTexture != 0) {
        glBindTexture(GL_TEXTURE_2D, markTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, tileColumns, tileRows, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void BrightTiles::create(GLsizei width, GLsizei height) {
    resize(width, height);
    markShader = std::make_unique<Shader>("Shader/bright_tiles_shader.vert", "Shader/bright_tiles_shader.frag");
    glUseProgram(markShader->program);
    glUniform1i(glGetUniformLocation(markShader->program, "image"), 0);
    // One texel per tile: a bit per pixel, as four 16-bit words.
    glGenTextures(1, &markTexture);
    glBindTexture(GL_TEXTURE_2D, markTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, tileColumns, tileRows, 0, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &markFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, markFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, markTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The rectangles, in the full-screen quad's vertex layout.
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BrightTiles::release() {
    markShader.reset();
}

bool brightTilesPayOff(int passes, GLsizei width, GLsizei height) {
    // Measured on a software rasterizer: low quality's two passes over 400 x 300 pixels
    // (240 000 pixel passes) take 1.7 ms less without the marks; its two over 960 x 540
    // (about a million) and medium's six over 600 x 450 (1.6 million) take 1.7 and 5 ms
    // less with them.
    constexpr long long kPixelPassesWorthMarking = 500000;
    return static_cast<long long>(passes) * width * height >= kPixelPassesWorthMarking;
}

void BrightTiles::collect(GLuint brightTexture) {
    glBindFramebuffer(GL_FRAMEBUFFER, markFramebuffer);
    glViewport(0, 0, tileColumns, tileRows);
    glUseProgram(markShader->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, brightTexture);
    renderQuad();
    // The read below waits for the bright target and the marks to be drawn: wait polling.
    pollWhileDrawing();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, tileColumns, tileRows, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, tileBits.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, targetWidth, targetHeight);

    if (unpackTileBits()) {
        growByReach();
        markNeededCells();
    } else {
        std::fill(needed.begin(), needed.end(), 0);
    }
    buildRectangles();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BrightTiles::draw() const {
    if (vertices.empty()) {
        return;
    }
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 5));
    glBindVertexArray(0);
}

}  // namespace quarn
