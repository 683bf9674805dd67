#include "app/bright_tiles.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quarn {

namespace {

// The buffer's binding point in every program that declares "BrightTiles".
constexpr GLuint kBinding = 0;
// Before the marks: columns, rows and two words of padding.
constexpr GLintptr kHeaderBytes = 4 * sizeof(GLuint);

GLuint buffer = 0;
GLuint vertexArray = 0;
GLuint vertexBuffer = 0;
GLsizei targetWidth = 0;
GLsizei targetHeight = 0;
GLsizei columns = 0;
GLsizei rows = 0;
GLsizei vertexCount = 0;

std::vector<GLuint> marks;
std::vector<GLuint> needed;  // marked or next to a mark, per tile
std::vector<float> vertices;

// Adds a rectangle of tiles [column0, column1) x [row0, row1) as two triangles with the
// full-screen quad's layout: x, y, z in clip space, then u, v.
void addRectangle(GLsizei column0, GLsizei column1, GLsizei row0, GLsizei row1) {
    const float x0 = static_cast<float>(column0 * kBrightTileSize) / static_cast<float>(targetWidth);
    const float x1 = std::min(1.0f, static_cast<float>(column1 * kBrightTileSize) / static_cast<float>(targetWidth));
    const float y0 = static_cast<float>(row0 * kBrightTileSize) / static_cast<float>(targetHeight);
    const float y1 = std::min(1.0f, static_cast<float>(row1 * kBrightTileSize) / static_cast<float>(targetHeight));
    const std::array<std::array<float, 2>, 6> corners = {{{x0, y0}, {x1, y0}, {x0, y1}, {x0, y1}, {x1, y0}, {x1, y1}}};
    for (const auto& corner : corners) {
        vertices.insert(vertices.end(), {corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f, corner[0], corner[1]});
    }
}

}  // namespace

void createBrightTiles(GLsizei width, GLsizei height) {
    targetWidth = width;
    targetHeight = height;
    columns = (width + kBrightTileSize - 1) / kBrightTileSize;
    rows = (height + kBrightTileSize - 1) / kBrightTileSize;
    marks.assign(static_cast<size_t>(columns) * rows, 0);
    needed.assign(marks.size(), 0);

    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glBufferData(GL_SHADER_STORAGE_BUFFER, kHeaderBytes + static_cast<GLsizeiptr>(marks.size() * sizeof(GLuint)),
                 nullptr, GL_DYNAMIC_READ);
    const std::array<GLuint, 4> header = {static_cast<GLuint>(columns), static_cast<GLuint>(rows), 0, 0};
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof(header), header.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, kBinding, buffer);
    clearBrightTiles();

    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

void clearBrightTiles() {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glClearBufferSubData(GL_SHADER_STORAGE_BUFFER, GL_R32UI, kHeaderBytes,
                         static_cast<GLsizeiptr>(marks.size() * sizeof(GLuint)), GL_RED_INTEGER, GL_UNSIGNED_INT,
                         nullptr);
}

void collectBrightTiles() {
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, kHeaderBytes, static_cast<GLsizeiptr>(marks.size() * sizeof(GLuint)),
                       marks.data());

    // A marked tile needs itself and its eight neighbours: a tile (8 pixels) is more than
    // the blur's reach (5 pixels).
    std::fill(needed.begin(), needed.end(), 0);
    for (GLsizei row = 0; row < rows; ++row) {
        for (GLsizei column = 0; column < columns; ++column) {
            if (marks[static_cast<size_t>(row) * columns + column] == 0) {
                continue;
            }
            for (GLsizei r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r) {
                for (GLsizei c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c) {
                    needed[static_cast<size_t>(r) * columns + c] = 1;
                }
            }
        }
    }

    // One rectangle per run of needed tiles along a row, carried down while the rows below
    // hold the same run: each needed pixel is drawn exactly once.
    vertices.clear();
    std::vector<GLuint> done(needed.size(), 0);
    for (GLsizei row = 0; row < rows; ++row) {
        for (GLsizei column = 0; column < columns; ++column) {
            const size_t at = static_cast<size_t>(row) * columns + column;
            if (needed[at] == 0 || done[at] != 0) {
                continue;
            }
            GLsizei end = column;
            while (end < columns && needed[static_cast<size_t>(row) * columns + end] != 0) {
                ++end;
            }
            const auto runAt = [&](GLsizei r) {
                const size_t first = static_cast<size_t>(r) * columns;
                for (GLsizei c = column; c < end; ++c) {
                    if (needed[first + c] == 0 || done[first + c] != 0) {
                        return false;
                    }
                }
                // The run must end where the row's run ends, or the rest would be split.
                const bool leftEdge = column == 0 || needed[first + column - 1] == 0;
                const bool rightEdge = end == columns || needed[first + end] == 0;
                return leftEdge && rightEdge;
            };
            GLsizei bottom = row + 1;
            while (bottom < rows && runAt(bottom)) {
                ++bottom;
            }
            for (GLsizei r = row; r < bottom; ++r) {
                std::fill_n(done.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * columns + column),
                            end - column, 1);
            }
            addRectangle(column, end, row, bottom);
            column = end - 1;
        }
    }

    vertexCount = static_cast<GLsizei>(vertices.size() / 5);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void drawBrightTiles() {
    if (vertexCount == 0) {
        return;
    }
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindVertexArray(0);
}

}  // namespace quarn
