#include "gfx/mipmaps.h"

#include <algorithm>
#include <cmath>

namespace quarn {

namespace {

// Where a smaller level's texel samples the larger one along one axis: the texel left of
// (or above) its centre, and the 8-bit weight (of 256) of the one after it.
struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
};

std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * from / to - 0.5;
        const double below = std::floor(centre);
        Tap& tap = out[static_cast<size_t>(i)];
        tap.first = std::clamp(static_cast<int>(below), 0, from - 1);
        tap.second = std::clamp(static_cast<int>(below) + 1, 0, from - 1);
        tap.weight = static_cast<int>(std::lround((centre - below) * 256.0));
    }
    return out;
}

// The renderer's 8-bit blend: a + (b - a) * w / 256, rounded to nearest, as its filtering
// unit computes it.
int blend(int a, int b, int weight) {
    return (a * 256 + (b - a) * weight + 128) >> 8;
}

}  // namespace

ImageLevel halveImage(const ImageLevel& level, int channels) {
    ImageLevel out;
    out.width = std::max(1, level.width / 2);
    out.height = std::max(1, level.height / 2);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * channels);
    const std::vector<Tap> across = taps(level.width, out.width);
    const std::vector<Tap> down = taps(level.height, out.height);
    const auto texel = [&](int x, int y, int c) {
        return static_cast<int>(level.pixels[(static_cast<size_t>(y) * level.width + x) * channels + c]);
    };
    for (int y = 0; y < out.height; ++y) {
        const Tap& v = down[static_cast<size_t>(y)];
        for (int x = 0; x < out.width; ++x) {
            const Tap& u = across[static_cast<size_t>(x)];
            for (int c = 0; c < channels; ++c) {
                const int top = blend(texel(u.first, v.first, c), texel(u.second, v.first, c), u.weight);
                const int bottom = blend(texel(u.first, v.second, c), texel(u.second, v.second, c), u.weight);
                out.pixels[(static_cast<size_t>(y) * out.width + x) * channels + c] =
                    static_cast<uint8_t>(blend(top, bottom, v.weight));
            }
        }
    }
    return out;
}

}  // namespace quarn
