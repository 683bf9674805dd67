#include "gfx/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "gfx/data_file.h"
#include "gfx/shader.h"

namespace quarn {

std::map<char, Glyph> glyphs;
GLuint glyphAtlas = 0;
GLuint glyphReach = 0;
glm::ivec2 glyphLayerSize{1, 1};
GLuint textVAO = 0;
GLuint textVBO = 0;

namespace {

TextDepthTarget depthTarget;

// The frame's text so far; its storage is kept from frame to frame.
std::vector<TextVertex> queue;

// The overlay font is rasterised once, 48 pixels high; the HUD scales it down.
constexpr FT_UInt kGlyphPixelHeight = 48;
// The table covers 7-bit ASCII only.
constexpr FT_ULong kGlyphCount = 128;

void printFlushed(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void enableTextBlending() {
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void disableTextBlending() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// Window pixels from the bottom-left corner to clip space, for a window of that size.
glm::mat4 textProjection(GLsizei windowWidth, GLsizei windowHeight) {
    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    glm::mat4 projection(0.0f);
    projection[0][0] = 2.0f / width;
    projection[1][1] = 2.0f / height;
    projection[2][2] = -1.0f;
    projection[3][0] = -1.0f;
    projection[3][1] = -1.0f;
    projection[3][3] = 1.0f;
    return projection;
}

// A bitmap as FreeType rendered it: rows of width bytes, the top row first.
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> pixels;
};

GLint nextPowerOfTwo(GLint value) {
    GLint power = 1;
    while (power < value) {
        power *= 2;
    }
    return power;
}

// Whether any texel of bitmap lies within kGlyphReachTexels of each texel, either way.
std::vector<unsigned char> reachOf(const GlyphBitmap& bitmap) {
    const int width = bitmap.width;
    const int rows = bitmap.rows;
    std::vector<unsigned char> across(bitmap.pixels.size(), 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char any = 0;
            for (int u = std::max(0, x - kGlyphReachTexels); u <= std::min(width - 1, x + kGlyphReachTexels); ++u) {
                any = std::max(any, bitmap.pixels[static_cast<size_t>(y * width + u)]);
            }
            across[static_cast<size_t>(y * width + x)] = any;
        }
    }
    std::vector<unsigned char> reach(bitmap.pixels.size(), 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char any = 0;
            for (int v = std::max(0, y - kGlyphReachTexels); v <= std::min(rows - 1, y + kGlyphReachTexels); ++v) {
                any = std::max(any, across[static_cast<size_t>(v * width + x)]);
            }
            reach[static_cast<size_t>(y * width + x)] = any != 0 ? 255 : 0;
        }
    }
    return reach;
}

// One layer per bitmap, each at its layer's top-left corner with its last column and row
// repeated to the layer's edges: sampled linearly with clamped edges, a layer gives what the
// bitmap alone would, bit for bit.
void uploadGlyphAtlas(const std::vector<GlyphBitmap>& bitmaps) {
    glm::ivec2 largest(1, 1);
    for (const GlyphBitmap& bitmap : bitmaps) {
        largest = glm::max(largest, glm::ivec2(bitmap.width, bitmap.rows));
    }
    glyphLayerSize = glm::ivec2(nextPowerOfTwo(largest.x), nextPowerOfTwo(largest.y));
    const GLsizei layers = std::max<GLsizei>(1, static_cast<GLsizei>(bitmaps.size()));
    const size_t layerBytes = static_cast<size_t>(glyphLayerSize.x) * static_cast<size_t>(glyphLayerSize.y);
    std::vector<unsigned char> texels(layerBytes * static_cast<size_t>(layers), 0);
    std::vector<unsigned char> reachTexels(layerBytes * static_cast<size_t>(layers), 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const GlyphBitmap& bitmap = bitmaps[i];
        if (bitmap.width == 0 || bitmap.rows == 0) {
            continue;
        }
        const std::vector<unsigned char> reach = reachOf(bitmap);
        for (int y = 0; y < bitmap.rows; ++y) {
            std::copy_n(reach.begin() + static_cast<ptrdiff_t>(y * bitmap.width), bitmap.width,
                        reachTexels.begin() + static_cast<ptrdiff_t>(layerBytes * i) +
                            static_cast<ptrdiff_t>(y * glyphLayerSize.x));
        }
        unsigned char* layer = texels.data() + layerBytes * i;
        for (int y = 0; y < glyphLayerSize.y; ++y) {
            const int row = std::min(y, bitmap.rows - 1);
            for (int x = 0; x < glyphLayerSize.x; ++x) {
                const int column = std::min(x, bitmap.width - 1);
                layer[static_cast<size_t>(y) * static_cast<size_t>(glyphLayerSize.x) + static_cast<size_t>(x)] =
                    bitmap.pixels[static_cast<size_t>(row) * static_cast<size_t>(bitmap.width) +
                                  static_cast<size_t>(column)];
            }
        }
    }
    glGenTextures(1, &glyphAtlas);
    glBindTexture(GL_TEXTURE_2D_ARRAY, glyphAtlas);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RED, glyphLayerSize.x, glyphLayerSize.y, layers, 0, GL_RED,
                 GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);

    glGenTextures(1, &glyphReach);
    glBindTexture(GL_TEXTURE_2D_ARRAY, glyphReach);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, glyphLayerSize.x, glyphLayerSize.y, layers, 0, GL_RED,
                 GL_UNSIGNED_BYTE, reachTexels.data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

// FreeType's own words for an error code; its table of texts is compiled in from its header,
// since the library may be built without FT_Error_String.
const char* freeTypeReason(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "unknown error";
}

// The one line on standard error that says why the overlay will have no text.
void reportUnusableFont(const std::string& fontPath, const char* what, const char* reason) {
    std::fprintf(stderr, "Font %s %s: %s\n", fontPath.c_str(), what, reason);
    std::fflush(stderr);
}

// A failed library or face is reported and the start goes on: every glyph load then fails
// on its own and the overlay simply draws nothing.
void loadGlyphs(const std::string& fontPath) {
    FT_Library library = nullptr;
    FT_Error error = FT_Init_FreeType(&library);
    if (error != 0) {
        printFlushed("ERROR::FREETYPE: Could not init FreeType Library");
        reportUnusableFont(fontPath, "could not be read", freeTypeReason(error));
    }
    FT_Face face = nullptr;
    if (library != nullptr) {
        // FreeType would wait for good on a FIFO: anything but a file reads as a missing font.
        error = dataFileProblem(fontPath).empty() ? FT_New_Face(library, fontPath.c_str(), 0, &face)
                                                  : FT_Err_Cannot_Open_Resource;
    }
    if (library == nullptr || error != 0) {
        printFlushed("ERROR::FREETYPE: Failed to load font");
        if (library != nullptr) {
            reportUnusableFont(fontPath, "could not be read", freeTypeReason(error));
        }
        face = nullptr;
    }
    if (face != nullptr) {
        FT_Set_Pixel_Sizes(face, 0, kGlyphPixelHeight);
    }

    // Glyph rows have any width; upload them tightly packed. Stays so for the whole run.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // A face that opens can still be damaged past its header: count what it actually draws.
    int visibleGlyphs = 0;
    std::vector<GlyphBitmap> bitmaps;
    FT_Error lastGlyphError = 0;
    for (FT_ULong code = 0; code < kGlyphCount; ++code) {
        const FT_Error glyphError = face == nullptr ? 0 : FT_Load_Char(face, code, FT_LOAD_RENDER);
        if (face == nullptr || glyphError != 0) {
            printFlushed("ERROR::FREETYTPE: Failed to load Glyph");
            lastGlyphError = glyphError != 0 ? glyphError : lastGlyphError;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
            ++visibleGlyphs;
        }
        Glyph glyph;
        glyph.size = glm::ivec2(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        glyph.offset = glm::ivec2(slot->bitmap_left, slot->bitmap_top);
        glyph.advance = static_cast<GLuint>(slot->advance.x);
        if (glyphs.insert({static_cast<char>(code), glyph}).second) {
            GlyphBitmap bitmap;
            bitmap.width = glyph.size.x;
            bitmap.rows = glyph.size.y;
            // FreeType's rows may be padded (its pitch): kept tightly packed here.
            for (int row = 0; row < bitmap.rows; ++row) {
                const unsigned char* line = slot->bitmap.buffer + static_cast<ptrdiff_t>(row) * slot->bitmap.pitch;
                bitmap.pixels.insert(bitmap.pixels.end(), line, line + bitmap.width);
            }
            glyphs[static_cast<char>(code)].layer = static_cast<GLint>(bitmaps.size());
            bitmaps.push_back(std::move(bitmap));
        }
    }
    uploadGlyphAtlas(bitmaps);
    if (face != nullptr && visibleGlyphs == 0) {
        reportUnusableFont(fontPath, "yields no glyphs",
                           lastGlyphError != 0 ? freeTypeReason(lastGlyphError) : "every glyph is empty");
    }

    if (face != nullptr) {
        FT_Done_Face(face);
    }
    if (library != nullptr) {
        FT_Done_FreeType(library);
    }
}

// A character the font lacks (bytes 128..255, failed loads) moves on like a space.
float missingGlyphAdvance() {
    const auto space = glyphs.find(' ');
    return space == glyphs.end() ? 0.0f : static_cast<float>(space->second.advance >> 6);
}

}  // namespace

GlyphQuad glyphQuad(const Glyph& glyph, float x, float y, float scale) {
    const float xpos = x + static_cast<float>(glyph.offset.x) * scale;
    const float ypos = y - static_cast<float>(glyph.size.y - glyph.offset.y) * scale;
    const float w = static_cast<float>(glyph.size.x) * scale;
    const float h = static_cast<float>(glyph.size.y) * scale;
    // t = 0 on the top edge: the bitmap's top row.
    return {
        xpos, ypos + h, 0.0f, 0.0f,
        xpos, ypos, 0.0f, 1.0f,
        xpos + w, ypos, 1.0f, 1.0f,
        xpos, ypos + h, 0.0f, 0.0f,
        xpos + w, ypos, 1.0f, 1.0f,
        xpos + w, ypos + h, 1.0f, 0.0f,
    };
}

void initTextRenderer(const Shader& textShader, GLsizei windowWidth, GLsizei windowHeight,
                      const std::string& fontPath) {
    printFlushed("Initializing FreeType...");
    enableTextBlending();

    setTextProjection(textShader, windowWidth, windowHeight);

    loadGlyphs(fontPath);

    // 0: (x, y, s, t); 1: the colour; 2: (outline, layer, bitmap width, bitmap height).
    glGenVertexArrays(1, &textVAO);
    glGenBuffers(1, &textVBO);
    glBindVertexArray(textVAO);
    glBindBuffer(GL_ARRAY_BUFFER, textVBO);
    glBufferData(GL_ARRAY_BUFFER, 6 * sizeof(TextVertex), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(offsetof(TextVertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex),
                          reinterpret_cast<void*>(offsetof(TextVertex, outline)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    disableTextBlending();
}

void setTextProjection(const Shader& textShader, GLsizei windowWidth, GLsizei windowHeight) {
    glUseProgram(textShader.program);
    const glm::mat4 projection = textProjection(windowWidth, windowHeight);
    glUniformMatrix4fv(glGetUniformLocation(textShader.program, "projection"), 1, GL_FALSE, &projection[0][0]);
}

void setTextDepthTarget(const TextDepthTarget& target) {
    depthTarget = target;
}

float textWidth(const std::string& text, float scale) {
    float width = 0.0f;
    for (const char c : text) {
        const auto found = glyphs.find(c);
        width += found == glyphs.end() ? missingGlyphAdvance() : static_cast<float>(found->second.advance >> 6);
    }
    return width * scale;
}

void queueText(const std::string& text, float x, float y, float scale, glm::vec3 color) {
    // The outline reaches past the glyph's box into its neighbours' boxes: all outlines of
    // the line go down first, then all glyphs over them.
    for (const float outline : {1.0f, 0.0f}) {
        float pen = x;
        for (const char c : text) {
            const auto found = glyphs.find(c);
            if (found == glyphs.end()) {
                pen += missingGlyphAdvance() * scale;
                continue;
            }
            const Glyph& glyph = found->second;
            const GlyphQuad quad = glyphQuad(glyph, pen, y, scale);
            for (int v = 0; v < 6; ++v) {
                TextVertex vertex;
                vertex.x = quad[4 * v];
                vertex.y = quad[4 * v + 1];
                vertex.s = quad[4 * v + 2];
                vertex.t = quad[4 * v + 3];
                vertex.r = color.x;
                vertex.g = color.y;
                vertex.b = color.z;
                vertex.outline = outline;
                vertex.layer = static_cast<float>(glyph.layer);
                vertex.width = static_cast<float>(glyph.size.x);
                vertex.height = static_cast<float>(glyph.size.y);
                queue.push_back(vertex);
            }
            // Whole pixels only: the 1/64 fraction of the advance is dropped.
            pen += static_cast<float>(glyph.advance >> 6) * scale;
        }
    }
}

const std::vector<TextVertex>& queuedText() {
    return queue;
}

void drawQueuedText(Shader* shader) {
    enableTextBlending();
    glUseProgram(shader->program);
    // Glyphs are filled even in wireframe mode, where the scene is drawn as lines.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // The outline and its glyph lie at one depth: with the depth test on (the scene leaves it
    // on, and both the HDR target and the screen have depth) the glyph would lose to its own
    // outline and the text would show black.
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_TEST);
    // On the screen itself (wireframe mode) there is no post-processing to take the tags off:
    // the glyph writes its colour as it is and the outline black.
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glUniform1i(glGetUniformLocation(shader->program, "tagged"), drawFramebuffer != 0 ? 1 : 0);
    // A bitmap's texels to its layer's coordinates: an exact power of two.
    glUniform2f(glGetUniformLocation(shader->program, "layerStep"), 1.0f / static_cast<float>(glyphLayerSize.x),
                1.0f / static_cast<float>(glyphLayerSize.y));
    glUniform1i(glGetUniformLocation(shader->program, "glyph"), 0);
    glUniform1i(glGetUniformLocation(shader->program, "reach"), 1);
    glUniform1f(glGetUniformLocation(shader->program, "reachTexels"), static_cast<float>(kGlyphReachTexels));

    // Re-specified at every drawing, which leaves the HDR target's depth undefined for the
    // rest of the frame; nothing after the overlay reads it.
    glBindRenderbuffer(GL_RENDERBUFFER, depthTarget.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, depthTarget.width, depthTarget.height);

    if (!queue.empty()) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, glyphReach);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, glyphAtlas);
        glBindVertexArray(textVAO);
        // New storage for every drawing: the driver never waits for the last one to be read.
        glBindBuffer(GL_ARRAY_BUFFER, textVBO);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(queue.size() * sizeof(TextVertex)), queue.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // One draw in the order queued: each pixel sees its writes in the order of the lines.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(queue.size()));
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    queue.clear();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
    if (depthTest == GL_TRUE) {
        glEnable(GL_DEPTH_TEST);
    }
    disableTextBlending();
}

void renderText(Shader* shader, const std::string& text, float x, float y, float scale, glm::vec3 color) {
    queueText(text, x, y, scale, color);
    drawQueuedText(shader);
}

}  // namespace quarn
