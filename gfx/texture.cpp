#include "gfx/texture.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdio>
#include <utility>

#include "app/render_settings.h"
#include "gfx/mipmaps.h"

namespace quarn {

namespace {

// DevIL 1.7.8 is the oldest release whose format codes we rely on being the GL ones.
constexpr ILint kMinDevilVersion = 178;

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

void initDevil() {
    static bool initialised = false;
    if (initialised) {
        return;
    }
    initialised = true;
    if (ilGetInteger(IL_VERSION_NUM) < kMinDevilVersion || iluGetInteger(ILU_VERSION_NUM) < kMinDevilVersion) {
        std::printf("DevIL version mismatch.\n");
        std::fflush(stdout);
    }
    ilInit();
    iluInit();
    ilGetError();
}

// Uploads the image and all its smaller levels, down to 1 x 1, into the bound texture.
void uploadLevels(ImageLevel level, GLenum format, int channels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLint index = 0;; ++index) {
        glTexImage2D(GL_TEXTURE_2D, index, static_cast<GLint>(format), level.width, level.height, 0, format,
                     GL_UNSIGNED_BYTE, level.pixels.data());
        if (level.width == 1 && level.height == 1) {
            return;
        }
        level = halveImage(level, channels);
    }
}

// Loads path into the bound texture with its mipmaps. False when the image cannot be read.
bool uploadImage(const std::string& path) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool loaded = ilLoadImage(path.c_str()) == IL_TRUE;
    if (loaded) {
        // OpenGL gets 8-bit RGB or RGBA only; grey, palette and blue-first images are
        // converted rather than handed over with a format code the upload would misread.
        const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
        const ILint type = ilGetInteger(IL_IMAGE_TYPE);
        if ((format != IL_RGB && format != IL_RGBA) || type != IL_UNSIGNED_BYTE) {
            const ILenum target = format == IL_RGB || format == IL_BGR ? IL_RGB : IL_RGBA;
            loaded = ilConvertImage(target, IL_UNSIGNED_BYTE) == IL_TRUE;
        }
    }
    if (loaded) {
        const auto format = static_cast<GLenum>(ilGetInteger(IL_IMAGE_FORMAT));
        // Rows go up in the order DevIL holds them (file order, top row first), which
        // matches the V flip of the model import.
        const int channels = format == GL_RGBA ? 4 : 3;
        ImageLevel level;
        level.width = ilGetInteger(IL_IMAGE_WIDTH);
        level.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        level.pixels.assign(data, data + static_cast<size_t>(level.width) * level.height * channels);
        uploadLevels(std::move(level), format, channels);
    }
    ilGetError();  // a failed load leaves an error code behind; the next load starts clean
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return loaded;
}

}  // namespace

Texture::Texture(const std::wstring& path, GLuint unit) : unit(unit) {
    glGenTextures(1, &handle);
    glBindTexture(GL_TEXTURE_2D, handle);

    initDevil();
    const std::string narrowPath = toUtf8(path);
    if (!uploadImage(narrowPath)) {
        std::fprintf(stderr, "Texture: could not load image %s\n", narrowPath.c_str());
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
    const bool bilinear = renderSettings.bilinearSampling;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, handle);

    // The filters are texture-object state, so F4/F5 reach every texture at its next bind
    // without anyone tracking which textures are out of date.
    switch (renderSettings.mipmapMode) {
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
