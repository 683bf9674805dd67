// Overlay text: every glyph of the font in one texture (a glyph atlas, one layer a glyph),
// a frame's lines gathered into one buffer and drawn in one call. The glyph table, the
// atlas and the text buffers are process-wide and go with the context.
#pragma once

#include <GL/glew.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace quarn {

class Shader;

// One rasterised character of the overlay font.
struct Glyph {
    GLint layer = 0;               // its layer of glyphAtlas: one red channel, the bitmap's top row first
    glm::ivec2 size{0, 0};         // bitmap width and height, pixels
    glm::ivec2 offset{0, 0};       // pen to the bitmap's left edge; baseline up to its top row, pixels
    GLuint advance = 0;            // pen advance, 1/64 pixel (26.6 fixed point)
};

// Codes 0..127 of the font; characters outside it draw nothing.
extern std::map<char, Glyph> glyphs;

// Every glyph's bitmap, one layer each (a 2-D array texture), at the layer's top-left corner;
// past the bitmap's right and bottom edges its last column and row repeat, so that a layer
// samples as the bitmap alone would with its edges clamped. 0 before the start.
extern GLuint glyphAtlas;
// One layer's size, texels: powers of two, so that a bitmap's coordinates scale to the layer's
// without rounding.
extern glm::ivec2 glyphLayerSize;
// Beside the atlas, layer for layer: 255 where any of the glyph's bitmap lies within
// kGlyphReachTexels texels of the texel (each way), else 0. The outline skips its samples
// where none does (at scales where its reach stays inside that).
extern GLuint glyphReach;
constexpr int kGlyphReachTexels = 8;

// The queued text, drawn in one call: per vertex (x, y, s, t), the colour, whether it lays the
// outline, and its glyph's layer and bitmap size.
struct TextVertex {
    float x = 0.0f, y = 0.0f, s = 0.0f, t = 0.0f;  // window pixels; 0..1 across the glyph's quad
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float outline = 0.0f;  // 1: the outline of the glyph, 0: the glyph
    float layer = 0.0f;
    float width = 0.0f, height = 0.0f;  // the glyph's bitmap, texels
};
extern GLuint textVAO;
extern GLuint textVBO;

constexpr int kGlyphQuadFloats = 24;
// One glyph's 6 vertices of (x, y, s, t).
using GlyphQuad = std::array<float, kGlyphQuadFloats>;

// Loads the glyphs from fontPath (relative to the working directory), gives textShader
// its projection for a window of windowWidth x windowHeight pixels and makes the text
// buffers. Needs the context.
void initTextRenderer(const Shader& textShader, GLsizei windowWidth, GLsizei windowHeight,
                      const std::string& fontPath = "Font/arial.ttf");

// Gives textShader the projection for a window of windowWidth x windowHeight pixels, the
// size text is laid out in; again after every resize.
void setTextProjection(const Shader& textShader, GLsizei windowWidth, GLsizei windowHeight);

// The depth buffer of the off-screen target text is drawn into, and its size, pixels:
// renderText re-specifies it at every call. Handed over whenever that target is made or
// resized.
struct TextDepthTarget {
    GLuint renderbuffer = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};
void setTextDepthTarget(const TextDepthTarget& target);

// How far the pen moves over text at scale, window pixels: its width for layout.
float textWidth(const std::string& text, float scale);

// Adds text to the queue, with the left end of its baseline at (x, y), window pixels from the
// bottom-left corner, every glyph scaled by scale, in color: every outline of the line first,
// then every glyph, so that no outline covers a stroke of the glyph beside it. Lines keep
// the order they were queued in.
void queueText(const std::string& text, float x, float y, float scale, glm::vec3 color);

// The queued text's vertices, in drawing order (for tests).
const std::vector<TextVertex>& queuedText();

// Draws the queue into the bound framebuffer in one call, from one buffer write, without
// the depth test, and empties it. Into an off-screen target the text goes tagged for
// post-processing, onto the screen in its own colours. Leaves blending and culling off, the
// depth test as it was, unit 0 active with no texture, no vertex array bound and the text
// depth target bound as the renderbuffer (also with nothing queued).
void drawQueuedText(Shader* shader);

// One line at once: queueText, then drawQueuedText.
void renderText(Shader* shader, const std::string& text, float x, float y, float scale, glm::vec3 color);

// The two counter-clockwise triangles of glyph drawn with its pen at (x, y).
GlyphQuad glyphQuad(const Glyph& glyph, float x, float y, float scale);

}  // namespace quarn
