#include "gfx/image_file.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <cstdio>
#include <utility>

#include "gfx/data_file.h"

namespace quarn {

namespace {

// DevIL 1.7.8 is the oldest release whose format codes we rely on being the GL ones.
constexpr ILint kMinDevilVersion = 178;

// The image library's own words for its last error, or the fallback when it gave none.
std::string libraryProblem(const char* fallback) {
    const ILenum error = ilGetError();
    const char* text = error == IL_NO_ERROR ? nullptr : iluErrorString(error);
    return text != nullptr && *text != '\0' ? text : fallback;
}

}  // namespace

void initImageLibrary() {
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

DecodedImage readImageFile(const std::string& path) {
    DecodedImage decoded;
    // The library would wait for good on a FIFO: anything but a file is an unreadable image.
    decoded.problem = dataFileProblem(path);
    if (!decoded.problem.empty()) {
        return decoded;
    }
    initImageLibrary();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool loaded = ilLoadImage(path.c_str()) == IL_TRUE;
    if (!loaded) {
        decoded.problem = libraryProblem("not an image it can read");
    }
    if (loaded) {
        // OpenGL gets 8-bit RGBA only, opaque where the file has no alpha (which samples as
        // RGB does): with one texture format the renderer builds one variant of each
        // program, not one per format. Grey, palette and blue-first images are converted
        // too, rather than handed over with a format code the upload would misread.
        if (ilGetInteger(IL_IMAGE_FORMAT) != IL_RGBA || ilGetInteger(IL_IMAGE_TYPE) != IL_UNSIGNED_BYTE) {
            loaded = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
            if (!loaded) {
                decoded.problem = libraryProblem("its pixels cannot be converted to RGBA");
            }
        }
    }
    if (loaded) {
        decoded.problem.clear();
        decoded.loaded = true;
        // Rows in the order DevIL holds them (file order, top row first), which matches the
        // V flip of the model import.
        ImageLevel level;
        level.width = ilGetInteger(IL_IMAGE_WIDTH);
        level.height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        const size_t bytes = static_cast<size_t>(level.width) * level.height * DecodedImage::channels;
        level.pixels.assign(data, data + bytes);
        decoded.levels.push_back(std::move(level));
        while (decoded.levels.back().width > 1 || decoded.levels.back().height > 1) {
            decoded.levels.push_back(halveImage(decoded.levels.back(), DecodedImage::channels));
        }
    }
    ilGetError();  // a failed load leaves an error code behind; the next load starts clean
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return decoded;
}

}  // namespace quarn
