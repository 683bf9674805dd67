#include "gfx/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

#include "gfx/data_file.h"
#include "gfx/shader.h"

namespace quarn {

std::map<char, Glyph> glyphs;
GLuint textVAO = 0;
GLuint textVBO = 0;

namespace {

TextDepthTarget depthTarget;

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

GLuint uploadGlyphBitmap(const FT_Bitmap& bitmap) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(bitmap.width), static_cast<GLsizei>(bitmap.rows),
                 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.buffer);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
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
        glyph.texture = uploadGlyphBitmap(slot->bitmap);
        glyph.size = glm::ivec2(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
        glyph.offset = glm::ivec2(slot->bitmap_left, slot->bitmap_top);
        glyph.advance = static_cast<GLuint>(slot->advance.x);
        glyphs.insert({static_cast<char>(code), glyph});
    }
    glBindTexture(GL_TEXTURE_2D, 0);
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

    glGenVertexArrays(1, &textVAO);
    glGenBuffers(1, &textVBO);
    glBindVertexArray(textVAO);
    glBindBuffer(GL_ARRAY_BUFFER, textVBO);
    glBufferData(GL_ARRAY_BUFFER, sizeof(GlyphQuad), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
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

void renderText(Shader* shader, const std::string& text, float x, float y, float scale, glm::vec3 color) {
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

    // Re-specified on every call, which leaves the HDR target's depth undefined for the
    // rest of the frame; nothing after the overlay reads it.
    glBindRenderbuffer(GL_RENDERBUFFER, depthTarget.renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, depthTarget.width, depthTarget.height);

    glUniform3f(glGetUniformLocation(shader->program, "textColor"), color.x, color.y, color.z);
    const GLint passLocation = glGetUniformLocation(shader->program, "outlinePass");
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(textVAO);

    // The outline reaches past the glyph's box into its neighbours' boxes: all outlines of
    // the line go down first, then all glyphs over them, so that no outline covers a
    // stroke of the glyph beside it.
    for (const int outlinePass : {1, 0}) {
        glUniform1i(passLocation, outlinePass);
        float pen = x;
        for (const char c : text) {
            const auto found = glyphs.find(c);
            if (found == glyphs.end()) {
                pen += missingGlyphAdvance() * scale;
                continue;
            }
            const Glyph& glyph = found->second;
            const GlyphQuad vertices = glyphQuad(glyph, pen, y, scale);

            glBindTexture(GL_TEXTURE_2D, glyph.texture);
            glBindBuffer(GL_ARRAY_BUFFER, textVBO);
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDrawArrays(GL_TRIANGLES, 0, 6);

            // Whole pixels only: the 1/64 fraction of the advance is dropped.
            pen += static_cast<float>(glyph.advance >> 6) * scale;
        }
    }

    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
    if (depthTest == GL_TRUE) {
        glEnable(GL_DEPTH_TEST);
    }
    disableTextBlending();
}

}  // namespace quarn
