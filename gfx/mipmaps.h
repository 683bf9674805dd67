// The smaller levels of an 8-bit image, made on the processor at load time. The driver's
// own mipmap generation (glGenerateMipmap) draws each level with a filtering shader, and on
// a software renderer building that shader costs more than the whole level chain does here.
// The levels are the ones the driver makes: each texel the bilinear blend, with 8-bit
// weights, of the four texels of the level above that it covers.
#pragma once

#include <cstdint>
#include <vector>

namespace quarn {

struct ImageLevel {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom as uploaded, `channels` bytes a texel
};

// The next smaller level: half the size, rounded down, at least 1 x 1.
ImageLevel halveImage(const ImageLevel& level, int channels);

}  // namespace quarn
