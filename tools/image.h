// An RGBA float image (top row first) that the texture painters draw into, with periodic noise,
// anti-aliased shape coverage and saving through DevIL. Each painter owns its own images.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quarn::levelgen {

struct Image {
    Image() = default;
    Image(int w, int h);
    int width = 0;
    int height = 0;
    std::vector<glm::vec4> pixels;  // row-major, row 0 is the top of the picture

    glm::vec4& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const glm::vec4& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Blends colour over the pixel with the given coverage (0..1), keeping the greater alpha.
    void blend(int x, int y, const glm::vec4& colour, float coverage);
};

// Saves as JPEG (RGB, alpha dropped) or PNG (RGBA) by the path's extension. Prints and returns
// false on failure.
bool saveImage(const Image& image, const std::string& path);

// Gradient noise in about -1..1 that repeats every `period` lattice cells in x and y.
float periodicNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves over a tile: (u, v) in 0..1 repeats; basePeriod cells in the first octave.
float tileFbm(float u, float v, int basePeriod, int octaves, uint32_t seed, float gain = 0.5f);
// Integer hash to 0..1.
float hashUnit(uint32_t a, uint32_t b, uint32_t seed);

// Coverage (0..1) of a pixel by a shape with signed distance d (pixels, negative inside).
inline float coverage(float d) { return glm::clamp(0.5f - d, 0.0f, 1.0f); }
float distanceToSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b);
// Signed distance to a simple polygon (negative inside).
float polygonDistance(const glm::vec2& p, const std::vector<glm::vec2>& polygon);

// Tangent-space normal map of a periodic height field given per pixel (0..1 heights);
// strength scales the slopes. Rows run down the picture as the texture's t does in the game.
Image normalMapFromHeight(const std::vector<float>& height, int width, int heightPx, float strength);

}  // namespace quarn::levelgen
