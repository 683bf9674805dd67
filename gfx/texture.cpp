#include "gfx/texture.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "gfx/image_file.h"
#include "gfx/image_preloader.h"

namespace quarn {

// Statically initialised: the game's defaults hold before the first frame hands its own.
TextureSampling textureSampling;

namespace {

// DevIL takes char paths on this platform: hand it the path as UTF-8.
std::string toUtf8(const std::wstring& path) {
    std::string out;
    for (const wchar_t wc : path) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Uploads the image and all its smaller levels into the bound texture.
void uploadLevels(const DecodedImage& image) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t index = 0; index < image.levels.size(); ++index) {
        const ImageLevel& level = image.levels[index];
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(index), static_cast<GLint>(DecodedImage::format),
                     level.width, level.height, 0, DecodedImage::format, GL_UNSIGNED_BYTE, level.pixels.data());
    }
}

}  // namespace

Texture::Texture(const std::wstring& path, GLuint unit) : unit(unit) {
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);

    const std::string narrowPath = toUtf8(path);
    DecodedImage image;
    if (!ImagePreloader::take(narrowPath, image)) {
        image = readImageFile(narrowPath);
    }
    // An image beyond the context's size limit would upload nothing and sample black.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    std::string refusal = image.loaded || image.problem.empty() ? std::string() : " (" + image.problem + ")";
    if (image.loaded && (image.levels[0].width > largest || image.levels[0].height > largest)) {
        refusal = " (" + std::to_string(image.levels[0].width) + " x " + std::to_string(image.levels[0].height) +
                  " pixels, beyond this OpenGL's limit of " + std::to_string(largest) + ")";
    }
    if (image.loaded && refusal.empty()) {
        uploadLevels(image);
    } else {
        std::fprintf(stderr, "Texture: could not load image %s%s\n", narrowPath.c_str(), refusal.c_str());
        // Mid-grey keeps a textured surface visible and plainly untextured.
        const unsigned char grey[4] = {128, 128, 128, 255};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::~Texture() {
    if (handle != 0) {
        glDeleteTextures(1, &handle);
    }
}

Texture::Texture(Texture&& other) noexcept
    : handle(std::exchange(other.handle, 0)), unit(other.unit), repeat(other.repeat) {}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        if (handle != 0) {
            glDeleteTextures(1, &handle);
        }
        handle = std::exchange(other.handle, 0);
        unit = other.unit;
        repeat = other.repeat;
    }
    return *this;
}

void Texture::bind(GLuint unit) {
    const bool bilinear = textureSampling.bilinear;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, handle);

    // The filters are texture-object state, so F4/F5 reach every texture at its next bind
    // without anyone tracking which textures are out of date.
    switch (textureSampling.mipmapMode) {
    case 0:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);
        break;
    case 1:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        bilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        break;
    case 2:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        bilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        break;
    default:
        break;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);

    // Every texture of the level has always sampled with repeat: the legacy clamp that
    // repeat false stands for does not exist in the core profile (asking for it is a GL
    // error), so both choices wrap with GL_REPEAT and the level looks as it always has.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace quarn
