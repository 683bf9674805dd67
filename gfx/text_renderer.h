// Overlay text: one glyph texture per character of the font, drawn as screen-aligned
// quads. The glyph table and the text buffers are process-wide and go with the context.
#pragma once

#include <GL/glew.h>

#include <array>
#include <map>
#include <string>

#include <glm/glm.hpp>

namespace quarn {

class Shader;

// One rasterised character of the overlay font.
struct Glyph {
    GLuint texture = 0;            // one red channel, the bitmap's top row first
    glm::ivec2 size{0, 0};         // bitmap width and height, pixels
    glm::ivec2 offset{0, 0};       // pen to the bitmap's left edge; baseline up to its top row, pixels
    GLuint advance = 0;            // pen advance, 1/64 pixel (26.6 fixed point)
};

// Codes 0..127 of the font; characters outside it draw nothing.
extern std::map<char, Glyph> glyphs;

// One dynamic quad: 6 vertices of (x, y, s, t).
extern GLuint textVAO;
extern GLuint textVBO;

constexpr int kGlyphQuadFloats = 24;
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

// Draws text with the left end of its baseline at (x, y), window pixels from the bottom-left
// corner: every outline of the line first, then every glyph, without the depth test. Into
// an off-screen target the text goes tagged for post-processing, onto the screen in its own
// colours. Leaves blending and culling off, the depth test as it was, unit 0 active with no
// texture, no vertex array bound and the text depth target bound as the renderbuffer.
void renderText(Shader* shader, const std::string& text, float x, float y, float scale, glm::vec3 color);

// The two counter-clockwise triangles of glyph drawn with its pen at (x, y).
GlyphQuad glyphQuad(const Glyph& glyph, float x, float y, float scale);

}  // namespace quarn
