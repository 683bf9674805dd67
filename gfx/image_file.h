// An image file read into 8-bit RGBA with all its mip levels, ready to upload. The
// only code that talks to the image library (DevIL), which keeps one global state: call
// it from one thread at a time.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

#include "gfx/mipmaps.h"

namespace quarn {

struct DecodedImage {
    static constexpr GLenum format = GL_RGBA;
    static constexpr int channels = 4;
    bool loaded = false;             // false: the file could not be read
    std::string problem;             // why not, in a few words, when not loaded
    std::vector<ImageLevel> levels;  // the image, then each half down to 1 x 1
};

DecodedImage readImageFile(const std::string& path);

// Starts the image library if it has not started (readImageFile does so itself). The
// library registers its own shutdown to run at exit.
void initImageLibrary();

}  // namespace quarn
