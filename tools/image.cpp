/*
 * Implements the float image's blending and saving, plus the seeded noise and distance helpers the
 * painters use. saveImage turns the floats into clamped 8-bit rows in bottom-first order and hands
 * them to DevIL, which it initialises on the first call only. The noise hashes each wrapped
 * lattice point to a gradient direction, so periodicNoise repeats every `period` cells; tileFbm
 * doubles the period with each octave, so every octave still repeats once over 0..1.
 * normalMapFromHeight also reads its heights with wrapping, so its output tiles as well.
 */
#include "tools/image.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quarn::levelgen {

Image::Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, glm::vec4(0.0f)) {}

void Image::blend(int x, int y, const glm::vec4& colour, float cover) {
    // Pixels off the image and zero or negative coverage leave the image untouched.
    if (x < 0 || y < 0 || x >= width || y >= height || cover <= 0.0f) {
        return;
    }
    glm::vec4& p = at(x, y);
    const float a = cover * colour.a;
    // The effective alpha is coverage times colour alpha: with cover 0.5 and alpha 1, the pixel
    // ends halfway between its old colour and the new one.
    const glm::vec3 rgb = glm::mix(glm::vec3(p), glm::vec3(colour), a);
    p = glm::vec4(rgb, std::max(p.a, a));
}

bool saveImage(const Image& image, const std::string& path) {
    // The static flag means ilInit runs once for every later save; overwrite is switched on so an
    // existing file is replaced instead of the save failing.
    static bool initialised = false;
    if (!initialised) {
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
        initialised = true;
    }
    // Only a lowercase ".jpg" ending picks JPEG; every other path gets four channels.
    const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    const int channels = jpeg ? 3 : 4;
    // DevIL saves an image made with ilTexImage bottom row first, so hand it the rows upside down.
    std::vector<uint8_t> bytes(static_cast<size_t>(image.width) * image.height * channels);
    for (int y = 0; y < image.height; ++y) {
        const int row = image.height - 1 - y;
        for (int x = 0; x < image.width; ++x) {
            const glm::vec4 c = glm::clamp(image.at(x, y), 0.0f, 1.0f);
            uint8_t* out = &bytes[(static_cast<size_t>(row) * image.width + x) * channels];
            for (int k = 0; k < channels; ++k) {
                // Values are clamped before rounding, so 0.5 becomes lround(127.5) = 128 and
                // out-of-range floats map to 0 or 255.
                out[k] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
            }
        }
    }
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    bool ok = ilTexImage(image.width, image.height, 1, static_cast<ILubyte>(channels),
                         jpeg ? IL_RGB : IL_RGBA, IL_UNSIGNED_BYTE, bytes.data()) == IL_TRUE;
    if (ok) {
        // 92: grain and plank edges stay crisp, files stay small.
        ilSetInteger(IL_JPG_QUALITY, 92);
        ok = ilSaveImage(path.c_str()) == IL_TRUE;
    }
    // The DevIL image is deleted whether or not the upload and save succeeded.
    ilDeleteImages(1, &name);
    if (!ok) {
        std::fprintf(stderr, "levelgen: could not write %s\n", path.c_str());
    }
    return ok;
}

namespace {

uint32_t mix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

glm::vec2 gradient(int x, int y, uint32_t seed) {
    const uint32_t h = mix32(static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^
                             seed * 0xcb1ab31fU);
    // The low 16 bits of the hash give an angle in [0, 2π), so each gradient has unit length.
    const float angle = static_cast<float>(h & 0xffffU) / 65536.0f * 6.2831853f;
    return glm::vec2(std::cos(angle), std::sin(angle));
}

// The quintic has zero first and second derivatives at 0 and 1, so neighbouring cells join
// smoothly.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

int wrap(int i, int period) {
    const int m = i % period;
    // The remainder is pushed up to stay non-negative for negative indices: wrap(-1, 4) gives 3.
    return m < 0 ? m + period : m;
}

}  // namespace

float hashUnit(uint32_t a, uint32_t b, uint32_t seed) {
    // The low 24 bits divided by 2^24 give a value in [0, 1).
    return static_cast<float>(mix32(a * 0x9e3779b9U ^ mix32(b + seed * 0x85ebca6bU)) & 0xffffffU) / 16777216.0f;
}

float periodicNoise(float x, float y, int period, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    auto corner = [&](int dx, int dy) {
        // Because lattice indices are wrapped, cells x and x + period read the same gradients,
        // which makes the noise tile.
        const glm::vec2 g = gradient(wrap(ix + dx, period), wrap(iy + dy, period), seed);
        return g.x * (tx - static_cast<float>(dx)) + g.y * (ty - static_cast<float>(dy));
    };
    const float u = fade(tx);
    const float v = fade(ty);
    const float a = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * u;
    const float b = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * u;
    // Gradient noise peaks near ±0.7; scale it to about ±1.
    return (a + (b - a) * v) * 1.4f;
}

float tileFbm(float u, float v, int basePeriod, int octaves, uint32_t seed, float gain) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float norm = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * periodicNoise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                                         seed + static_cast<uint32_t>(o) * 101U);
        norm += amplitude;
        amplitude *= gain;
        period *= 2;
    }
    return sum / norm;
}

float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A zero-length segment measures the distance to a.
    const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

float polygonDistance(const glm::vec2& p, const std::vector<glm::vec2>& polygon) {
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is visited too.
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[j];
        d = std::min(d, distanceToSegment(p, a, b));
        // This is the even-odd rule: each edge crossing the ray to the right of p flips inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside ? -d : d;
}

Image normalMapFromHeight(const std::vector<float>& height, int width, int heightPx, float strength) {
    Image out(width, heightPx);
    auto h = [&](int x, int y) {
        return height[static_cast<size_t>(wrap(y, heightPx)) * width + wrap(x, width)];
    };
    for (int y = 0; y < heightPx; ++y) {
        for (int x = 0; x < width; ++x) {
            // Slopes per pixel along s (right) and t (down the rows).
            const float ds = (h(x + 1, y) - h(x - 1, y)) * 0.5f * strength;
            // Central differences over two pixels, halved, with wrapped neighbours so the map's
            // edges match.
            const float dt = (h(x, y + 1) - h(x, y - 1)) * 0.5f * strength;
            const glm::vec3 n = glm::normalize(glm::vec3(-ds, -dt, 1.0f));
            // Each normal component is mapped from -1..1 to 0..1; a flat height gives (0.5, 0.5,
            // 1).
            out.at(x, y) = glm::vec4(n * 0.5f + 0.5f, 1.0f);
        }
    }
    return out;
}

}  // namespace quarn::levelgen
