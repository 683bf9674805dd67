// The mip levels made at load time are the ones the driver's glGenerateMipmap makes, texel
// for texel, so that loading them instead changes nothing on screen.
#include "gfx/mipmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/gl_context.h"

namespace quarn {
namespace {

class MipmapsTest : public test::GlTest {};

// Every level of a texture the driver filled from level 0 by glGenerateMipmap.
std::vector<ImageLevel> driverLevels(const ImageLevel& top, GLenum format, int channels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Alignment 1 on both unpack and pack, because RGB rows such as 37 x 3 = 111 bytes are not
    // multiples of 4, and the pixel vectors hold rows with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), top.width, top.height, 0, format, GL_UNSIGNED_BYTE,
                 top.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    std::vector<ImageLevel> levels;
    // Reads each level until the 1 x 1 one; 37 x 20 gives 37x20, 18x10, 9x5, 4x2, 2x1, 1x1, six
    // levels in all, and 1 x 5 gives 1x5, 1x2, 1x1.
    for (GLint index = 0;; ++index) {
        ImageLevel level;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_WIDTH, &level.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, index, GL_TEXTURE_HEIGHT, &level.height);
        // Sized from the level's own dimensions, so glGetTexImage writes exactly width x height x
        // channels bytes.
        level.pixels.resize(static_cast<size_t>(level.width) * level.height * channels);
        glGetTexImage(GL_TEXTURE_2D, index, format, GL_UNSIGNED_BYTE, level.pixels.data());
        levels.push_back(level);
        if (level.width == 1 && level.height == 1) {
            break;
        }
    }
    glDeleteTextures(1, &texture);
    return levels;
}

ImageLevel noise(int width, int height, int channels, unsigned seed) {
    // Seeded generator, so a given case yields the same texels on each run and a failure repeats.
    std::mt19937 random(seed);
    ImageLevel level;
    level.width = width;
    level.height = height;
    level.pixels.resize(static_cast<size_t>(width) * height * channels);
    for (uint8_t& value : level.pixels) {
        value = static_cast<uint8_t>(random() & 0xFF);
    }
    return level;
}

struct Case {
    int width;
    int height;
    GLenum format;
    int channels;
};

TEST_F(MipmapsTest, EveryLevelMatchesTheDriversOwn) {
    // Square and oblong, RGB and RGBA, and sizes that are not powers of two.
    const Case cases[] = {
        {64, 64, GL_RGBA, 4}, {64, 16, GL_RGB, 3}, {8, 32, GL_RGBA, 4}, {37, 20, GL_RGB, 3}, {1, 5, GL_RGBA, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.channels << " channels");
        // Seed from the size, e.g. 37 x 20 gives 37 * 31 + 20 = 1167, so each case gets its own
        // noise.
        const ImageLevel top = noise(c.width, c.height, c.channels, static_cast<unsigned>(c.width * 31 + c.height));
        const std::vector<ImageLevel> expected = driverLevels(top, c.format, c.channels);
        ImageLevel ours = top;
        // Starts at 1 because level 0 is the input; each halving works on our previous result, not
        // the driver's level, so any error is carried into every later level.
        for (size_t index = 1; index < expected.size(); ++index) {
            ours = halveImage(ours, c.channels);
            ASSERT_EQ(ours.width, expected[index].width) << "level " << index;
            ASSERT_EQ(ours.height, expected[index].height) << "level " << index;
            size_t differing = 0;
            int largest = 0;
            // Counts every byte that differs; the largest difference appears only in the failure
            // message, since any nonzero count fails.
            for (size_t i = 0; i < ours.pixels.size(); ++i) {
                const int difference = std::abs(int(ours.pixels[i]) - int(expected[index].pixels[i]));
                differing += difference != 0 ? 1 : 0;
                largest = std::max(largest, difference);
            }
            EXPECT_EQ(differing, 0u) << "level " << index << ": largest difference " << largest;
        }
    }
}

}  // namespace
}  // namespace quarn
