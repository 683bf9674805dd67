// The text renderer against a real context and a real TrueType font.
#include "gfx/text_renderer.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "gfx/shader.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

// The last quad of the last drawing (its last glyph), as the text buffer holds it: its
// (x, y, s, t).
GlyphQuad readBackQuad() {
    TextVertex vertices[6];
    glBindBuffer(GL_ARRAY_BUFFER, textVBO);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glGetBufferSubData(GL_ARRAY_BUFFER, bytes - static_cast<GLint>(sizeof(vertices)), sizeof(vertices), vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GlyphQuad quad{};
    for (int v = 0; v < 6; ++v) {
        quad[4 * v] = vertices[v].x;
        quad[4 * v + 1] = vertices[v].y;
        quad[4 * v + 2] = vertices[v].s;
        quad[4 * v + 3] = vertices[v].t;
    }
    return quad;
}

// Starts the renderer once per process, as the game does, with the test font.
class TextRendererTest : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        if (textShader == nullptr) {
            textShader = std::make_unique<Shader>(QUARN_SHADER_DIR "/text_shader.vert",
                                                  QUARN_SHADER_DIR "/text_shader.frag");
            glGenRenderbuffers(1, &depthRenderbuffer());
            // The HDR target's size, as the render targets hand it over for the default window.
            setTextDepthTarget({depthRenderbuffer(), 800, 600});
            testing::internal::CaptureStdout();
            initTextRenderer(*textShader, 800, 600, QUARN_TEST_FONT);
            startOutput() = testing::internal::GetCapturedStdout();
        }
    }

    static GLuint& depthRenderbuffer() {
        static GLuint renderbuffer = 0;
        return renderbuffer;
    }

    static std::string& startOutput() {
        static std::string output;
        return output;
    }

    void drawText(const std::string& text, float x, float y, float scale) {
        renderText(textShader.get(), text, x, y, scale, glm::vec3(1.0f, 1.0f, 1.0f));
    }
};

TEST_F(TextRendererTest, StartLoadsAsciiOnlyAndLeavesStateOff) {
    EXPECT_EQ(startOutput(), "Initializing FreeType...\n");
    // Every code the font maps is there; nothing outside 0..127 is.
    EXPECT_LE(glyphs.size(), 128u);
    EXPECT_GT(glyphs.size(), 90u);
    for (const auto& entry : glyphs) {
        EXPECT_GE(entry.first, 0);
    }
    const Glyph& h = glyphs.at('H');
    EXPECT_GT(h.size.x, 0);
    EXPECT_GT(h.size.y, 20);  // 48 px font: a capital is well over 20 px tall
    EXPECT_LT(h.size.y, 48);
    EXPECT_EQ(h.offset.y, h.size.y);  // sits on the baseline
    EXPECT_EQ(glyphs.at(' ').size, glm::ivec2(0, 0));
    EXPECT_GT(glyphs.at(' ').advance, 0u);

    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(glm::vec4(clear[0], clear[1], clear[2], clear[3]), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(TextRendererTest, ProjectionMapsWindowPixelsFromBottomLeft) {
    GLfloat m[16] = {};
    glGetUniformfv(textShader->program, glGetUniformLocation(textShader->program, "projection"), m);
    const float expected[16] = {2.0f / 800.0f, 0, 0, 0, 0, 2.0f / 600.0f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
    }
}

TEST_F(TextRendererTest, MissingFontReportsEveryGlyphAndLeavesTableEmpty) {
    const std::map<char, Glyph> saved = glyphs;
    const GLuint savedVao = textVAO;
    const GLuint savedVbo = textVBO;
    const GLuint savedAtlas = glyphAtlas;
    const GLuint savedReach = glyphReach;
    const glm::ivec2 savedLayerSize = glyphLayerSize;
    glyphs.clear();

    testing::internal::CaptureStdout();
    initTextRenderer(*textShader, 800, 600, "Font/no-such-font.ttf");
    const std::string output = testing::internal::GetCapturedStdout();

    std::string expected = "Initializing FreeType...\nERROR::FREETYPE: Failed to load font\n";
    for (int i = 0; i < 128; ++i) {
        expected += "ERROR::FREETYTPE: Failed to load Glyph\n";
    }
    EXPECT_EQ(output, expected);
    EXPECT_TRUE(glyphs.empty());

    glDeleteVertexArrays(1, &textVAO);
    glDeleteBuffers(1, &textVBO);
    glDeleteTextures(1, &glyphAtlas);
    glDeleteTextures(1, &glyphReach);
    glyphAtlas = savedAtlas;
    glyphReach = savedReach;
    glyphLayerSize = savedLayerSize;
    glyphs = saved;
    textVAO = savedVao;
    textVBO = savedVbo;
}

// A made-up glyph put in place of 'A' gives exact numbers to check the placement against.
struct PlacementCase {
    float scale;
    float left, right, bottom, top;  // window pixels
    float secondPen;                 // pen after one advance of 1500/64 px
};
const PlacementCase kPlacementCases[] = {
    {1.0f, 102.0f, 122.0f, 45.0f, 75.0f, 123.0f},
    {0.5f, 101.0f, 111.0f, 47.5f, 62.5f, 111.5f},  // the advance is cut to 23 px before scaling
};

TEST_F(TextRendererTest, QuadPlacementAndPenAdvance) {
    const Glyph saved = glyphs.at('A');
    Glyph probe = saved;
    probe.size = glm::ivec2(20, 30);
    probe.offset = glm::ivec2(2, 25);
    probe.advance = 1500;
    glyphs['A'] = probe;

    for (const PlacementCase& c : kPlacementCases) {
        SCOPED_TRACE(c.scale);
        drawText("A", 100.0f, 50.0f, c.scale);
        const GlyphQuad expected = {
            c.left, c.top, 0, 0, c.left, c.bottom, 0, 1, c.right, c.bottom, 1, 1,
            c.left, c.top, 0, 0, c.right, c.bottom, 1, 1, c.right, c.top, 1, 0,
        };
        const GlyphQuad quad = readBackQuad();
        for (int i = 0; i < kGlyphQuadFloats; ++i) {
            EXPECT_FLOAT_EQ(quad[i], expected[i]) << "float " << i;
        }

        // The second quad lands one advance on: its left edge is the pen plus the offset.
        drawText("AA", 100.0f, 50.0f, c.scale);
        EXPECT_FLOAT_EQ(readBackQuad()[0], c.secondPen + 2.0f * c.scale);
    }
    glyphs['A'] = saved;
}

TEST_F(TextRendererTest, CharactersWithoutGlyphDrawNothingAndAdvanceLikeASpace) {
    const float space = static_cast<float>(glyphs.at(' ').advance >> 6);
    const float hOffset = static_cast<float>(glyphs.at('H').offset.x);
    const size_t tableSize = glyphs.size();

    for (const std::string& gap : {std::string(" "), std::string("\xe9"), std::string("\x80\xff")}) {
        drawText("H" + gap + "H", 10.0f, 10.0f, 1.0f);
        const float hAdvance = static_cast<float>(glyphs.at('H').advance >> 6);
        const float expectedLeft = 10.0f + hAdvance + space * static_cast<float>(gap.size()) + hOffset;
        EXPECT_FLOAT_EQ(readBackQuad()[0], expectedLeft) << "gap of " << gap.size();
    }
    EXPECT_EQ(glyphs.size(), tableSize);

    // Only bytes the font lacks: the quad of the last real character stays untouched.
    drawText("H", 300.0f, 10.0f, 1.0f);
    const GlyphQuad before = readBackQuad();
    drawText("\xc3\xa9\xfe", 10.0f, 10.0f, 1.0f);
    EXPECT_EQ(readBackQuad(), before);
    EXPECT_EQ(glyphs.size(), tableSize);
}

TEST_F(TextRendererTest, EmptyStringStillSetsTheRenderbufferAndTurnsStateOff) {
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    renderText(textShader.get(), "", 0.0f, 0.0f, 1.0f, glm::vec3(0.25f, 0.5f, 0.75f));

    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    EXPECT_EQ(static_cast<GLuint>(renderbuffer), depthRenderbuffer());
    GLint width = 0;
    GLint height = 0;
    GLint format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(format, GL_DEPTH_COMPONENT);

    GLint vao = -1;
    GLint texture = -1;
    GLint unit = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(vao, 0);
    EXPECT_EQ(texture, 0);
    EXPECT_EQ(unit, GL_TEXTURE0);
}

// End to end: a white "H" blended onto black lands inside its box and nowhere else.
TEST_F(TextRendererTest, DrawsTheGlyphWhereItsQuadSays) {
    GLuint target = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 800, 600, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    glViewport(0, 0, 800, 600);
    glClear(GL_COLOR_BUFFER_BIT);

    const Glyph& h = glyphs.at('H');
    drawText("H", 100.0f, 200.0f, 1.0f);

    std::vector<unsigned char> pixels(800 * 600 * 4, 0);
    glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    int outside = 0;
    // The text program also draws a dark outline up to three pixels round the glyph: lit
    // pixels may reach that far.
    const int margin = 3;
    const int left = 100 + h.offset.x - margin;
    const int bottom = 200 - (h.size.y - h.offset.y) - margin;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (pixels[(static_cast<size_t>(y) * 800 + x) * 4] < 128) {
                continue;
            }
            const bool inside =
                x >= left && x < left + h.size.x + 2 * margin && y >= bottom && y < bottom + h.size.y + 2 * margin;
            (inside ? lit : outside) += 1;
        }
    }
    // The two stems of an H cover a good part of its box.
    EXPECT_GT(lit, h.size.x * h.size.y / 4);
    EXPECT_EQ(outside, 0);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
}

// A float target like the HDR scene's, so that the program's tagged values (far beyond 1)
// can be read back as they are.
class FloatTarget {
public:
    FloatTarget(GLsizei width, GLsizei height) : width(width), height(height) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, width, height);
    }
    ~FloatTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    FloatTarget(const FloatTarget&) = delete;
    FloatTarget& operator=(const FloatTarget&) = delete;

    void clear() {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The red channel of every pixel, bottom row first.
    std::vector<float> red() const {
        std::vector<float> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
        std::vector<float> channel(rgba.size() / 4, 0.0f);
        for (size_t i = 0; i < channel.size(); ++i) {
            channel[i] = rgba[i * 4];
        }
        return channel;
    }

    GLsizei width;
    GLsizei height;
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// The outline reaches a few pixels past each glyph, into the next glyph's strokes at small
// scales: in a line every glyph's own pixels must be those it has when drawn alone at the
// same pen position. The glyph writes far above 8 (its tag), the outline far below 0.
TEST_F(TextRendererTest, NoOutlineCoversANeighbouringGlyph) {
    FloatTarget target(800, 600);
    const struct {
        const char* text;
        float scale;
    } cases[] = {
        {"Bloom (requries HDR) enabled: 0", 0.4f},  // the function keys' confirmation line
        {"HDR enabled: 1", 0.4f},
        {"GAME OVER!", 0.6f},
        {"illumination", 0.25f},  // narrow glyphs, small: outlines overlap the most
    };
    const float x = 10.0f;
    const float y = 40.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        target.clear();
        drawText(text, x, y, c.scale);
        const std::vector<float> line = target.red();

        int compared = 0;
        int covered = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ') {
                continue;
            }
            target.clear();
            drawText(text.substr(i, 1), x + textWidth(text.substr(0, i), c.scale), y, c.scale);
            const std::vector<float> alone = target.red();
            for (size_t p = 0; p < alone.size(); ++p) {
                if (alone[p] > 8.0f) {
                    ++compared;
                    covered += line[p] == alone[p] ? 0 : 1;
                }
            }
        }
        EXPECT_GT(compared, 20 * static_cast<int>(text.size()) * c.scale);
        EXPECT_EQ(covered, 0) << "of " << compared << " glyph pixels differ in the line";
    }
}

TEST_F(TextRendererTest, TextWidthIsThePensTravel) {
    const float h = static_cast<float>(glyphs.at('H').advance >> 6);
    const float space = static_cast<float>(glyphs.at(' ').advance >> 6);
    EXPECT_FLOAT_EQ(textWidth("", 0.6f), 0.0f);
    EXPECT_FLOAT_EQ(textWidth("H H", 0.5f), (2.0f * h + space) * 0.5f);
    EXPECT_FLOAT_EQ(textWidth("H\xe9", 1.0f), h + space);  // a byte without a glyph moves like a space
}

// The way every line was drawn before the batch, kept as the yardstick for it: one texture
// per glyph (its bitmap read back from the atlas, so both draw the same font), the quad
// rewritten and drawn once per glyph and pass, with that way's program.
class PerGlyphReference {
public:
    PerGlyphReference()
        : shader(QUARN_TEST_DATA_DIR "/text_shader_per_glyph.vert", QUARN_TEST_DATA_DIR "/text_shader_per_glyph.frag") {
        glUseProgram(shader.program);
        const float projection[16] = {2.0f / 800.0f, 0, 0, 0, 0, 2.0f / 600.0f, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(shader.program, "projection"), 1, GL_FALSE, projection);

        GLint layers = 0;
        glBindTexture(GL_TEXTURE_2D_ARRAY, glyphAtlas);
        glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &layers);
        const size_t layerBytes = static_cast<size_t>(glyphLayerSize.x) * static_cast<size_t>(glyphLayerSize.y);
        std::vector<unsigned char> atlas(layerBytes * static_cast<size_t>(layers), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        for (const auto& entry : glyphs) {
            const Glyph& glyph = entry.second;
            std::vector<unsigned char> bitmap;
            for (int y = 0; y < glyph.size.y; ++y) {
                const unsigned char* row = atlas.data() + layerBytes * static_cast<size_t>(glyph.layer) +
                                           static_cast<size_t>(y) * static_cast<size_t>(glyphLayerSize.x);
                bitmap.insert(bitmap.end(), row, row + glyph.size.x);
            }
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, glyph.size.x, glyph.size.y, 0, GL_RED, GL_UNSIGNED_BYTE,
                         bitmap.empty() ? nullptr : bitmap.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            textures[entry.first] = texture;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(GlyphQuad), nullptr, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
    }
    ~PerGlyphReference() {
        for (const auto& entry : textures) {
            glDeleteTextures(1, &entry.second);
        }
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }
    PerGlyphReference(const PerGlyphReference&) = delete;
    PerGlyphReference& operator=(const PerGlyphReference&) = delete;

    void draw(const std::string& text, float x, float y, float scale, glm::vec3 color) {
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(shader.program);
        GLint drawFramebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glUniform1i(glGetUniformLocation(shader.program, "tagged"), drawFramebuffer != 0 ? 1 : 0);
        glUniform3f(glGetUniformLocation(shader.program, "textColor"), color.x, color.y, color.z);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        for (const int outlinePass : {1, 0}) {
            glUniform1i(glGetUniformLocation(shader.program, "outlinePass"), outlinePass);
            float pen = x;
            for (const char c : text) {
                const auto found = glyphs.find(c);
                if (found == glyphs.end()) {
                    pen += static_cast<float>(glyphs.at(' ').advance >> 6) * scale;
                    continue;
                }
                const GlyphQuad quad = glyphQuad(found->second, pen, y, scale);
                glBindTexture(GL_TEXTURE_2D, textures.at(c));
                glBindBuffer(GL_ARRAY_BUFFER, vbo);
                glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad), quad.data());
                glBindBuffer(GL_ARRAY_BUFFER, 0);
                glDrawArrays(GL_TRIANGLES, 0, 6);
                pen += static_cast<float>(found->second.advance >> 6) * scale;
            }
        }
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }

private:
    Shader shader;
    std::map<char, GLuint> textures;
    GLuint vao = 0;
    GLuint vbo = 0;
};

struct OverlayLine {
    std::string text;
    float x, y, scale;  // window pixels; the font's 48 px times scale
    glm::vec3 color;
};

// An overlay in miniature at 800 x 600: the help lines, the frame-rate line, a status line,
// the run's time with the best close under it, a card's banner centred at a fraction of a
// pixel, a line of parts in three colours edge to edge, small narrow glyphs, and two lines
// laid over each other, where the order of the drawing shows (the later line's outline
// covers the earlier line's glyphs).
std::vector<OverlayLine> miniatureOverlay() {
    const glm::vec3 help(0.5f, 0.8f, 0.2f);
    std::vector<OverlayLine> lines = {
        {"Press UP or DOWN (arrow) keys to walk", 80.0f, 480.0f, 0.6f, help},
        {"Press LEFT or RIGHT (arrow) keys to turn left or right", 80.0f, 420.0f, 0.6f, help},
        {"F12: picture quality (auto, low, medium, high)", 80.0f, 180.0f, 0.6f, help},
        {"FPS: 62.5", 80.0f, 540.0f, 0.6f, {0.9f, 0.5f, 0.5f}},
        {"Frametime: 0.016", 266.66666f, 540.0f, 0.6f, {0.9f, 0.5f, 0.5f}},
        {"Quality: auto (no graphics card found; F12 changes it)", 80.0f, 60.0f, 0.4f, {0.7f, 0.5f, 0.8f}},
        {"Time: 12.3", 680.0f, 540.0f, 0.6f, {0.95f, 0.85f, 0.4f}},
        {"Best: 48.7", 700.0f, 507.6f, 0.45f, {1.0f, 0.8f, 0.2f}},
        {"GAME OVER!", 231.37f, 384.0f, 0.9f, {1.0f, 0.1f, 0.1f}},
        {"illumination", 20.0f, 20.0f, 0.25f, {0.95f, 0.95f, 0.95f}},
        {"Bloom (requries HDR) enabled: 0", 300.0f, 20.0f, 0.4f, {0.7f, 0.5f, 0.8f}},
        {"Over", 400.0f, 300.0f, 0.6f, {0.3f, 0.95f, 0.3f}},
        {"lapping", 412.5f, 296.0f, 0.6f, {1.0f, 0.3f, 0.25f}},
    };
    // Parts of one line, each where the last one's pen stopped.
    float x = 250.5f;
    for (const auto& part : {std::make_pair(std::string("Splits"), glm::vec3(0.95f)),
                             std::make_pair(std::string("  -0.4"), glm::vec3(0.3f, 0.95f, 0.3f)),
                             std::make_pair(std::string("  +1.2"), glm::vec3(1.0f, 0.3f, 0.25f))}) {
        lines.push_back({part.first, x, 250.0f, 0.45f, part.second});
        x += textWidth(part.first, 0.45f);
    }
    return lines;
}

// The batch draws the same pixels, bit for bit, as the glyph-by-glyph way did: into a float
// target, where the text is tagged for post-processing, and onto the screen, where it is not.
TEST_F(TextRendererTest, TheBatchDrawsTheSamePixelsAsGlyphByGlyph) {
    PerGlyphReference reference;
    const std::vector<OverlayLine> lines = miniatureOverlay();
    const auto drawBatch = [&]() {
        for (const OverlayLine& line : lines) {
            queueText(line.text, line.x, line.y, line.scale, line.color);
        }
        drawQueuedText(textShader.get());
    };
    const auto drawReference = [&]() {
        for (const OverlayLine& line : lines) {
            reference.draw(line.text, line.x, line.y, line.scale, line.color);
        }
    };

    {
        SCOPED_TRACE("a float target");
        FloatTarget target(800, 600);
        const auto picture = [&](const std::function<void()>& draw) {
            target.clear();
            draw();
            std::vector<float> rgba(800 * 600 * 4, 0.0f);
            glReadPixels(0, 0, 800, 600, GL_RGBA, GL_FLOAT, rgba.data());
            return rgba;
        };
        const std::vector<float> before = picture(drawReference);
        const std::vector<float> batch = picture(drawBatch);
        int differing = 0;
        int tagged = 0;
        for (size_t i = 0; i < before.size(); i += 4) {
            differing += std::memcmp(&before[i], &batch[i], 4 * sizeof(float)) != 0 ? 1 : 0;
            tagged += before[i] > 8.0f ? 1 : 0;
        }
        EXPECT_GT(tagged, 5000) << "too little text to compare";
        EXPECT_EQ(differing, 0) << "pixels differ";
    }
    {
        SCOPED_TRACE("the screen");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 800, 600);
        const auto picture = [&](const std::function<void()>& draw) {
            // Grey, so that the fringe's darkening shows too.
            glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            draw();
            std::vector<unsigned char> rgba(800 * 600 * 4, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, 800, 600, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            return rgba;
        };
        const std::vector<unsigned char> before = picture(drawReference);
        const std::vector<unsigned char> batch = picture(drawBatch);
        int differing = 0;
        int changed = 0;
        for (size_t i = 0; i < before.size(); i += 4) {
            differing += std::memcmp(&before[i], &batch[i], 3) != 0 ? 1 : 0;
            changed += before[i] != 128 ? 1 : 0;
        }
        EXPECT_GT(changed, 10000) << "too little text to compare";
        EXPECT_EQ(differing, 0) << "pixels differ";
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// The frame's lines go into one buffer in the order queued, each line's outlines before its
// glyphs, every vertex carrying its line's colour; the drawing empties the queue.
TEST_F(TextRendererTest, QueuedLinesKeepTheirOrderAndColours) {
    const glm::vec3 first(0.25f, 0.5f, 0.75f);
    const glm::vec3 second(1.0f, 0.1f, 0.1f);
    queueText("Hi", 10.0f, 10.0f, 1.0f, first);
    queueText("H", 10.0f, 100.0f, 0.5f, second);
    const std::vector<TextVertex> queued = queuedText();
    ASSERT_EQ(queued.size(), 6u * (4 + 2));
    const struct {
        float outline;
        glm::vec3 color;
        char glyph;
    } quads[] = {{1.0f, first, 'H'}, {1.0f, first, 'i'}, {0.0f, first, 'H'},
                 {0.0f, first, 'i'}, {1.0f, second, 'H'}, {0.0f, second, 'H'}};
    for (size_t q = 0; q < 6; ++q) {
        for (size_t v = 0; v < 6; ++v) {
            const TextVertex& vertex = queued[q * 6 + v];
            EXPECT_EQ(vertex.outline, quads[q].outline) << "quad " << q;
            EXPECT_EQ(glm::vec3(vertex.r, vertex.g, vertex.b), quads[q].color) << "quad " << q;
            EXPECT_EQ(vertex.layer, static_cast<float>(glyphs.at(quads[q].glyph).layer)) << "quad " << q;
            EXPECT_EQ(vertex.width, static_cast<float>(glyphs.at(quads[q].glyph).size.x)) << "quad " << q;
        }
    }
    drawQueuedText(textShader.get());
    EXPECT_TRUE(queuedText().empty());
    GLint bytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, textVBO);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(bytes, static_cast<GLint>(queued.size() * sizeof(TextVertex)));
}

}  // namespace
}  // namespace quarn
