// Texture: image channels and row order as uploaded, the sampling chosen at every bind,
// the placeholder for an image that cannot be read.
#include "gfx/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/gfx/test_shader.h"
#include "tests/support/gl_context.h"

namespace quarn {
namespace {

// A minimal PNG encoder (stored deflate blocks, no compression) so the tests can make
// exactly the pixel layouts they need. colourType: 0 grey, 2 RGB, 3 palette, 6 RGBA.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    // A bitwise CRC-32 over the reflected polynomial, one bit at a time; it starts from the
    // caller's value and returns the register without the final inversion, which putChunk applies.
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is XORed in only for a set bit, without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}

// Most significant byte first, as PNG lengths, the header fields and the zlib Adler trailer all
// require: 0x00000102 becomes 00 00 01 02.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    // The chunk CRC covers the four type bytes and the data but not the length, so both are
    // gathered into one buffer before checksumming.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

std::string writePng(const std::string& name, int width, int height, uint8_t colourType,
                     const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette = {}) {
    // Grey and palette images both store one byte a pixel; for colour type 3 these bytes are
    // indices into the palette.
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        // Every scanline needs a leading filter-type byte; 0 means the row's bytes follow
        // unchanged.
        raw.push_back(0);  // filter: none
        const auto row = pixels.begin() + y * width * channels;
        raw.insert(raw.end(), row, row + width * channels);
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // Only one stored block is written, so raw must stay under 65536 bytes; the 3 x 2 RGBA case
    // gives 2 * (1 + 12) = 26.
    const auto size = static_cast<uint16_t>(raw.size());
    // Header byte 1 marks a final stored block, followed by LEN little-endian and its one's
    // complement NLEN; for the 3 x 2 RGB case LEN is 20,0 and NLEN 235,255.
    zlib.insert(zlib.end(), {1, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(~size), static_cast<uint8_t>(~size >> 8)});
    zlib.insert(zlib.end(), raw.begin(), raw.end());
    // Adler-32 over the uncompressed bytes, a from 1 and b from 0, both modulo 65521, appended
    // big-endian as the zlib trailer.
    uint32_t a = 1;
    uint32_t b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    putBigEndian(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, then the colour type, and compression, filter and interlace methods all 0.
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    putChunk(png, "IHDR", header);
    // PLTE is written only when a palette is given and must come before IDAT.
    if (!palette.empty()) {
        putChunk(png, "PLTE", palette);
    }
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", {});

    // Files go to the test temp folder by name, so reusing a name overwrites the earlier image.
    const std::string path = (test::testTempDir() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    return path;
}

// Widens byte by byte, which keeps the path only while it is plain ASCII.
std::wstring wide(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

// Binds on whatever unit is active, then unbinds, so later queries do not see this texture left
// bound.
GLint levelParameter(GLuint handle, GLint level, GLenum name) {
    glBindTexture(GL_TEXTURE_2D, handle);
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// Reads level 0 back as tightly packed RGBA bytes; pixel (x, y) starts at (y * width + x) * 4.
std::vector<uint8_t> readRgba(const Texture& texture, int width, int height) {
    std::vector<uint8_t> texels(static_cast<size_t>(width * height * 4), 0);
    glBindTexture(GL_TEXTURE_2D, texture.handle);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// The fixture saves the global textureSampling and restores it afterwards, so a test that changes
// it cannot leak into the next.
class TextureTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        saved = textureSampling;
    }
    void TearDown() override {
        textureSampling = saved;
        // The wrap test leaves GL_TEXTURE2 active; resetting here keeps later tests on unit 0.
        glActiveTexture(GL_TEXTURE0);
        GlTest::TearDown();
    }
    TextureSampling saved;
};

struct ChannelCase {
    const char* name;
    uint8_t colourType;
    std::vector<uint8_t> pixels;  // 3 x 2, top row first
    std::vector<uint8_t> palette;
    std::vector<uint8_t> topLeft; // RGBA as read back
    std::vector<uint8_t> bottomLeft;
};

// Three pixels a row: an RGB row of 9 bytes is not a multiple of the default unpack
// alignment of 4, so a texture that left the alignment alone would upload skewed.
TEST_F(TextureTest, UploadsChannelsAndRowsAsTheFileHoldsThem) {
    // Each image has a uniform top row and a uniform bottom row; the palette case uses indices 0
    // and 1 into entries 7,8,9 and 250,251,252.
    const ChannelCase cases[] = {
        {"rgb.png", 2, {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255}, {}, {255, 0, 0, 255},
         {0, 0, 255, 255}},
        {"rgba.png", 6, {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, {},
         {10, 20, 30, 40}, {1, 2, 3, 4}},
        {"grey.png", 0, {200, 200, 200, 50, 50, 50}, {}, {200, 200, 200, 255}, {50, 50, 50, 255}},
        {"palette.png", 3, {0, 0, 0, 1, 1, 1}, {7, 8, 9, 250, 251, 252}, {7, 8, 9, 255}, {250, 251, 252, 255}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each load so every upload starts from the default alignment of 4, whatever
        // an earlier iteration left.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        Texture texture(wide(writePng(c.name, 3, 2, c.colourType, c.pixels, c.palette)), 0);

        // Every image goes up as RGBA, one without alpha opaque.
        const GLint internalFormat = levelParameter(texture.handle, 0, GL_TEXTURE_INTERNAL_FORMAT);
        // Drivers may report the generic or the sized RGBA format.
        EXPECT_TRUE(internalFormat == GL_RGBA || internalFormat == GL_RGBA8) << std::hex << internalFormat;
        // Full mip-map chain: 3 x 2 down to 1 x 1 at level 1.
        EXPECT_EQ(levelParameter(texture.handle, 1, GL_TEXTURE_WIDTH), 1);

        const std::vector<uint8_t> texels = readRgba(texture, 3, 2);
        EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), c.topLeft);
        // Byte 12 is pixel (0, 1), (1 * 3 + 0) * 4, so a match shows the bottom row was not
        // swapped with the top.
        EXPECT_EQ(std::vector<uint8_t>(texels.begin() + 12, texels.begin() + 16), c.bottomLeft);
        // Byte 8 is pixel (2, 0), the end of the top row; a 9-byte RGB row uploaded with alignment
        // 4 would shift it.
        EXPECT_EQ(std::vector<uint8_t>(texels.begin() + 8, texels.begin() + 12), c.topLeft);
    }
}

TEST_F(TextureTest, SamplingFollowsTheSettingsAtEveryBind) {
    struct SamplingCase {
        uint32_t mipmapMode;
        bool bilinear;
        GLint min;
        GLint mag;
    };
    // Magnification only follows bilinear, since mipmaps apply only when minifying.
    const SamplingCase cases[] = {
        {0, false, GL_NEAREST, GL_NEAREST},
        {0, true, GL_LINEAR, GL_LINEAR},
        {1, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {1, true, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
        {2, false, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
        {2, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    };
    Texture texture(wide(writePng("sample.png", 2, 2, 2, std::vector<uint8_t>(12, 90))), 0);
    GLint min = 0;
    GLint mag = 0;

    // Settings only reach a texture when it is bound.
    textureSampling.mipmapMode = 0;
    textureSampling.bilinear = false;
    // A raw glBindTexture bypasses Texture::bind, so the filter seen is what construction set, not
    // the nearest the settings ask for.
    glBindTexture(GL_TEXTURE_2D, texture.handle);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);

    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mipmapMode " << c.mipmapMode << " bilinear " << c.bilinear);
        textureSampling.mipmapMode = c.mipmapMode;
        textureSampling.bilinear = c.bilinear;
        // bind reads textureSampling afresh each time, so changing the settings alone changes
        // nothing until the next bind.
        texture.bind(texture.unit);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(mag, c.mag);
    }

    // An unknown mode leaves the minification filter as the last bind set it.
    textureSampling.mipmapMode = 7;
    // The last case was mode 2 with bilinear on, so the filter stays GL_LINEAR_MIPMAP_LINEAR from
    // that bind.
    texture.bind(texture.unit);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(min, GL_LINEAR_MIPMAP_LINEAR);
}

// Any GL error (such as the legacy clamp mode) fails the test through the fixture.
TEST_F(TextureTest, WrapsWithRepeatEitherWayAndBindsOnItsUnit) {
    Texture texture(wide(writePng("wrap.png", 2, 2, 2, std::vector<uint8_t>(12, 30))), 2);
    // The repeat flag is toggled, yet both values must leave GL_REPEAT on both axes.
    for (const bool repeat : {true, false}) {
        texture.repeat = repeat;
        texture.bind(2);
        GLint wrapS = 0;
        GLint wrapT = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
        EXPECT_EQ(wrapS, GL_REPEAT);
        EXPECT_EQ(wrapT, GL_REPEAT);
    }
    GLint active = 0;
    GLint bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // bind(2) leaves unit 2 active with this texture bound on it.
    EXPECT_EQ(active, GL_TEXTURE2);
    EXPECT_EQ(static_cast<GLuint>(bound), texture.handle);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// An image that cannot be read gives a placeholder and one line naming the file and why:
// missing, a folder, or bytes the image library cannot decode.
TEST_F(TextureTest, MissingImageGivesABindablePlaceholderAndOneLine) {
    // A folder given a .png name, to reach the not-a-regular-file case.
    const std::string folder = (test::testTempDir() / "folder.png").string();
    std::filesystem::create_directories(folder);
    const std::string junk = (test::testTempDir() / "junk.png").string();
    // 64 bytes of 'x' exist as a file but carry no image signature.
    std::ofstream(junk, std::ios::binary) << std::string(64, 'x');
    struct Unreadable {
        std::string path;
        std::string reason;  // extended regex
    };
    // The third reason accepts any parenthesised message starting lowercase, since its wording
    // comes from the image library.
    const Unreadable cases[] = {
        {"no/such/image.png", "\\(No such file or directory\\)"},
        {folder, "\\(not a regular file\\)"},
        {junk, "\\([a-z][^()]+\\)"},
    };
    for (const Unreadable& c : cases) {
        testing::internal::CaptureStderr();
        Texture placeholder(wide(c.path), 0);
        const std::string errors = testing::internal::GetCapturedStderr();
        // The whole captured stderr must be this single line, so any extra output fails the match.
        EXPECT_TRUE(std::regex_match(errors, std::regex("Texture: could not load image " + c.path + " " + c.reason +
                                                        "\n", std::regex::extended)))
            << errors;
        // Each placeholder is a 1 x 1 texture.
        EXPECT_EQ(levelParameter(placeholder.handle, 0, GL_TEXTURE_WIDTH), 1) << c.path;
    }

    testing::internal::CaptureStderr();
    Texture texture(L"no/such/image.png", 0);
    testing::internal::GetCapturedStderr();
    // A nonzero handle means a real texture object stands in for the image.
    ASSERT_NE(texture.handle, 0u);
    EXPECT_EQ(levelParameter(texture.handle, 0, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelParameter(texture.handle, 0, GL_TEXTURE_HEIGHT), 1);
    texture.bind(0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A later good image loads normally: the failed load left no DevIL state behind.
    Texture good(wide(writePng("after.png", 1, 1, 2, {1, 2, 3})), 0);
    // The 1 x 1 RGB pixel 1,2,3 reads back with alpha 255.
    EXPECT_EQ(readRgba(good, 1, 1), (std::vector<uint8_t>{1, 2, 3, 255}));
}

TEST_F(TextureTest, OwnsItsTextureAcrossMoves) {
    Texture first(wide(writePng("move.png", 1, 1, 2, {1, 2, 3})), 2);
    const GLuint handle = first.handle;
    {
        Texture second(std::move(first));
        // The moved-from texture gets handle 0, so its destructor has nothing to delete.
        EXPECT_EQ(first.handle, 0u);
        EXPECT_EQ(second.handle, handle);
        EXPECT_EQ(second.unit, 2u);
    }
    // Leaving the scope destroyed second, which deleted the texture while first still holds only
    // 0.
    EXPECT_EQ(glIsTexture(handle), GL_FALSE);
}

}  // namespace
}  // namespace quarn
