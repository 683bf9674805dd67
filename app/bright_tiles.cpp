#include "app/bright_tiles.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/frame_loop.h"
#include "gfx/shader.h"

namespace quarn {

namespace {

std::unique_ptr<Shader> markShader;
GLuint markFramebuffer = 0;
GLuint markTexture = 0;
GLuint vertexArray = 0;
GLuint vertexBuffer = 0;
GLsizei targetWidth = 0;
GLsizei targetHeight = 0;
GLsizei columns = 0;
GLsizei rows = 0;

std::vector<unsigned char> marks;
std::vector<unsigned char> needed;  // marked or next to a mark, per tile
std::vector<unsigned char> done;    // already inside a rectangle
std::vector<float> vertices;  // the rectangles, 5 floats a vertex

// Adds the rectangle of tiles [column0, column1) x [row0, row1) as two triangles with the
// full-screen quad's layout: x, y, z in clip space, then u, v.
void addRectangle(GLsizei column0, GLsizei column1, GLsizei row0, GLsizei row1) {
    const auto across = [](GLsizei tile, GLsizei size) {
        return std::min(1.0f, static_cast<float>(tile * kBrightTileSize) / static_cast<float>(size));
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

size_t at(GLsizei column, GLsizei row) {
    return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
}

// A marked tile needs itself and its eight neighbours: a tile (8 pixels) is more than the
// blur's reach (5 pixels).
void growMarks() {
    std::fill(needed.begin(), needed.end(), 0);
    for (GLsizei row = 0; row < rows; ++row) {
        for (GLsizei column = 0; column < columns; ++column) {
            if (marks[at(column, row)] == 0) {
                continue;
            }
            for (GLsizei r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
                for (GLsizei c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
                    needed[at(c, r)] = 1;
                }
            }
        }
    }
}

// Whether row holds exactly the run [column, end) of needed tiles not yet drawn, bounded on
// both sides, so that a rectangle may go on down into it.
bool sameRun(GLsizei row, GLsizei column, GLsizei end) {
    for (GLsizei c = column; c < end; ++c) {
        if (needed[at(c, row)] == 0 || done[at(c, row)] != 0) {
            return false;
        }
    }
    return (column == 0 || needed[at(column - 1, row)] == 0) && (end == columns || needed[at(end, row)] == 0);
}

// One rectangle per run of needed tiles along a row, carried down while the rows below
// hold the same run: every needed pixel is drawn exactly once.
void buildRectangles() {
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

}  // namespace

void createBrightTiles(GLsizei width, GLsizei height) {
    targetWidth = width;
    targetHeight = height;
    columns = (width + kBrightTileSize - 1) / kBrightTileSize;
    rows = (height + kBrightTileSize - 1) / kBrightTileSize;
    marks.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    needed.assign(marks.size(), 0);
    done.assign(marks.size(), 0);

    markShader = std::make_unique<Shader>("Shader/bright_tiles_shader.vert", "Shader/bright_tiles_shader.frag");
    glUseProgram(markShader->program);
    glUniform1i(glGetUniformLocation(markShader->program, "image"), 0);

    // One texel per tile: white where the tile is not black.
    glGenTextures(1, &markTexture);
    glBindTexture(GL_TEXTURE_2D, markTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, columns, rows, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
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

void releaseBrightTiles() {
    markShader.reset();
}

void collectBrightTiles(GLuint brightTexture) {
    glBindFramebuffer(GL_FRAMEBUFFER, markFramebuffer);
    glViewport(0, 0, columns, rows);
    glUseProgram(markShader->program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, brightTexture);
    renderQuad();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, columns, rows, GL_RED, GL_UNSIGNED_BYTE, marks.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, targetWidth, targetHeight);

    growMarks();
    buildRectangles();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void drawBrightTiles() {
    if (vertices.empty()) {
        return;
    }
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 5));
    glBindVertexArray(0);
}

}  // namespace quarn
