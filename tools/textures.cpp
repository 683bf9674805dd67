/*
 * Paints the level's textures from seeded tiling noise (tileFbm) and hashes (hashUnit) and saves
 * them as images under a folder: snow, rock, wood, fur, sky, animated water, an emblem and a
 * looping monitor clip. Each painter walks every pixel, builds a height and a colour from a few
 * noise layers, and for surfaces with relief turns the height array into a normal map as well. The
 * emblem, clip and map are built up in layers with Image::blend, each weighted by coverage of a
 * signed distance that is negative inside a shape. writeTextures runs every painter and reports
 * whether all saves succeeded. writeLevelMap samples terrainHeight per pixel to colour a top-down
 * map, then draws the track, rocks, arrows and props over it.
 */
#include "tools/textures.h"

#include "tools/image.h"
#include "tools/terrain.h"

#include <cmath>
#include <cstdio>

namespace quarn::levelgen {
namespace {

constexpr float kTau = 6.2831853f;

using glm::vec2;
using glm::vec3;
using glm::vec4;

vec4 opaque(const vec3& c) { return vec4(c, 1.0f); }

float saturate(float x) { return glm::clamp(x, 0.0f, 1.0f); }

// Fresh snow: soft drifts, fine grain and the odd glint.
bool paintSnow(const std::string& dir) {
    // 1024 pixels over the 6 m that the terrain's snow UVs repeat across, so about 5.9 mm per
    // pixel.
    const int size = 1024;
    std::vector<float> height(static_cast<size_t>(size) * size);
    Image albedo(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            const float drift = tileFbm(u, v, 4, 5, 101U);
            const float grain = tileFbm(u, v, 128, 2, 103U);
            // Wind ridges: wavy crests about a metre apart (the texture spans 6 m), a lit
            // windward side and a blue-grey lee.
            const float ridge = std::cos(kTau * (6.0f * v + 0.9f * tileFbm(u, v, 2, 3, 109U) + 0.3f * u));
            const float h = 0.5f + 0.3f * drift + 0.12f * grain + 0.06f * ridge;
            height[static_cast<size_t>(y) * size + x] = h;
            // Only hashes above 0.9985 glint, about 0.15% of pixels (roughly 1,570 of 1024²) if
            // hashUnit is evenly spread.
            const float glint = hashUnit(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 107U) > 0.9985f ? 0.08f : 0.0f;
            vec3 shade = glm::mix(vec3(0.78f, 0.84f, 0.94f), vec3(0.97f, 0.98f, 1.0f), saturate(h));
            // On a crest (ridge = 1) the factor is white and leaves the shade alone; in the lee
            // (ridge = -1) it tints towards blue-grey.
            shade *= glm::mix(vec3(0.93f, 0.95f, 1.0f), vec3(1.0f), 0.5f + 0.5f * ridge);
            albedo.at(x, y) = opaque(shade + glint);
        }
    }
    // The && stops at the first failed save, so a failed albedo also skips the normal map.
    return saveImage(albedo, dir + "/snow.jpg") &&
           saveImage(normalMapFromHeight(height, size, size, 6.0f), dir + "/snow-normal.jpg");
}

// Grey granite with dark cracks and a little rust.
bool paintRock(const std::string& dir) {
    const int size = 512;
    std::vector<float> height(static_cast<size_t>(size) * size);
    Image albedo(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            const float body = tileFbm(u, v, 4, 6, 201U);
            // The square root of |noise| is zero only where the noise crosses zero, so cracks
            // follow those zero lines; saturate(crack * 5) stays below 1 until crack reaches 0.2,
            // i.e. |noise| of 0.04.
            const float crack = std::pow(std::fabs(tileFbm(u, v, 6, 3, 203U)), 0.5f);  // 0 on the crack line
            const float speck = tileFbm(u, v, 64, 2, 205U);
            // A crack lowers the height by up to 0.35, which the normal map turns into a groove.
            const float h = 0.55f + 0.3f * body + 0.05f * speck - 0.35f * (1.0f - saturate(crack * 5.0f));
            height[static_cast<size_t>(y) * size + x] = h;
            vec3 c = glm::mix(vec3(0.33f, 0.32f, 0.31f), vec3(0.64f, 0.62f, 0.6f), saturate(0.5f + body));
            // Negative noise saturates to 0, so rust appears only where it is positive, at up to
            // 40%.
            c = glm::mix(c, vec3(0.5f, 0.38f, 0.27f), saturate(tileFbm(u, v, 3, 3, 207U)) * 0.4f);
            c *= 0.85f + 0.15f * speck;
            // Cracks darken the colour to 45%, matching the dip in height.
            c *= 0.45f + 0.55f * saturate(crack * 5.0f);
            albedo.at(x, y) = opaque(c);
        }
    }
    return saveImage(albedo, dir + "/ground07.jpg") &&
           saveImage(normalMapFromHeight(height, size, size, 10.0f), dir + "/ground07n.jpg");
}

// Four pine planks across, with grain, knots and dark gaps.
bool paintWood(const std::string& dir) {
    const int size = 512;
    const int planks = 4;
    std::vector<float> height(static_cast<size_t>(size) * size);
    Image albedo(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            // With 4 planks of 128 rows each: y = 200 gives plank 1 and inPlank (800 % 512) / 512
            // = 0.5625.
            const int plank = y * planks / size;
            const float inPlank = static_cast<float>(y * planks % size) / size;  // 0..1 across the plank
            const float tone = hashUnit(static_cast<uint32_t>(plank), 1U, 301U);
            const float warp = tileFbm(u, v, 4, 3, 303U + static_cast<uint32_t>(plank));
            const float rings = 0.5f + 0.5f * std::sin((v * 90.0f + warp * 6.0f + tone * 10.0f) * 1.0f);
            const float streak = tileFbm(u * 0.25f, v, 2, 3, 305U) * 0.5f + 0.5f;
            // Distance to the nearer plank edge in pixels; gap is 0 within 1 px of it and rises to
            // 1 at 3 px.
            const float edge = std::min(inPlank, 1.0f - inPlank) * static_cast<float>(size / planks);  // px to gap
            const float gap = saturate((edge - 1.0f) / 2.0f);
            // One butt joint per plank at a random place.
            const float joint = hashUnit(static_cast<uint32_t>(plank), 2U, 307U);
            // Taking the smaller of jd and size - jd wraps round the tile, so a joint near u = 0
            // or u = 1 stays whole across the seam.
            const float jd = std::fabs(u - joint) * size;
            const float jointGap = saturate((std::min(jd, static_cast<float>(size) - jd) - 1.0f) / 2.0f);
            // groove is 0 in any gap and 1 on open wood; it drives both the height and the
            // darkening to 35% below.
            const float groove = gap * jointGap;
            const float h = groove * (0.8f + 0.1f * rings + 0.1f * streak);
            height[static_cast<size_t>(y) * size + x] = h;
            vec3 c = glm::mix(vec3(0.5f, 0.32f, 0.17f), vec3(0.76f, 0.55f, 0.33f), 0.35f * rings + 0.4f * streak + 0.25f * tone);
            c *= 0.35f + 0.65f * groove;
            albedo.at(x, y) = opaque(c);
        }
    }
    return saveImage(albedo, dir + "/wood16.jpg") &&
           saveImage(normalMapFromHeight(height, size, size, 5.0f), dir + "/wood16n.jpg");
}

// Long, soft, icy-lilac fur running down the texture.
bool paintFur(const std::string& dir) {
    const int size = 512;
    Image albedo(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            // Scaling v by 0.125 makes the noise change eight times slower down the texture than
            // across it, stretching it into long strands.
            const float strands = tileFbm(u * 1.0f, v * 0.125f, 64, 3, 401U);
            const float clumps = tileFbm(u, v, 8, 3, 403U);
            const float t = saturate(0.55f + 0.45f * strands + 0.25f * clumps);
            const vec3 c = glm::mix(vec3(0.55f, 0.58f, 0.8f), vec3(0.95f, 0.96f, 1.0f), t);
            albedo.at(x, y) = opaque(c);
        }
    }
    // Fur gets no normal map, so no height array is built.
    return saveImage(albedo, dir + "/cfur01.jpg");
}

// A pale winter sky with drifting cloud, tiling round the horizon.
bool paintSky(const std::string& dir) {
    const int w = 1024;
    const int h = 512;
    Image sky(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = static_cast<float>(x) / w;
            const float v = static_cast<float>(y) / h;
            // Squaring v keeps the top deep blue and whitens only towards the bottom.
            const vec3 base = glm::mix(vec3(0.3f, 0.5f, 0.82f), vec3(0.86f, 0.91f, 0.97f), v * v);
            // Shifting the noise by 0.1 and scaling by 2.2 gives hard-edged clouds, thinned by up
            // to 60% towards the bottom row.
            const float cloud = saturate((tileFbm(u, v, 6, 6, 501U) + 0.1f) * 2.2f) * (1.0f - v * 0.6f);
            sky.at(x, y) = opaque(glm::mix(base, vec3(0.98f), cloud));
        }
    }
    return saveImage(sky, dir + "/sky1Tex.jpg");
}

// Water: crossing waves with whole numbers of crests across the tile and whole numbers of
// cycles over the 16 frames, so it tiles in space and loops in time.
struct Wave {
    // Crests across the tile in u; ky the same in v; whole numbers so the pattern meets itself at
    // each edge.
    int kx;
    int ky;
    // Whole cycles over the 16 frames, so frame 16 would repeat frame 0.
    int cycles;
    float amplitude;
    // Phase offset in radians, so the waves do not all peak together.
    float phase;
};
// A few long swells and many short ripples: the ripples break up the tile's repeat,
// which otherwise shows as a grid of bright spots across a lake.
const Wave kWaves[] = {
    {3, 1, 1, 0.22f, 0.3f},    {-2, 3, 1, 0.18f, 1.7f},   {1, -4, 2, 0.14f, 4.1f},
    {5, 2, 2, 0.10f, 2.2f},    {-6, -3, 3, 0.08f, 5.3f},  {7, -5, 3, 0.07f, 0.9f},
    {11, 4, 4, 0.05f, 3.3f},   {-9, 10, 4, 0.05f, 0.4f},  {13, -12, 5, 0.04f, 2.8f},
    {-17, -6, 5, 0.035f, 5.9f}, {4, 19, 6, 0.03f, 1.1f},  {-23, 14, 6, 0.025f, 4.6f},
};

Image paintWaterFrame(int size, int frame) {
    Image img(size, size);
    // time runs 0, 1/16 … 15/16; with whole cycles per wave the sequence loops without a jump.
    const float time = static_cast<float>(frame) / 16.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size;
            const float v = static_cast<float>(y) / size;
            float hgt = 0.0f;
            for (const Wave& w : kWaves) {
                // The amplitudes sum to 1.02, so hgt stays within about ±1.02.
                hgt += w.amplitude * std::sin(kTau * (w.kx * u + w.ky * v + w.cycles * time) + w.phase);
            }
            // Only the sharpest crests catch a faint highlight.
            const float crest = saturate((hgt - 0.42f) * 4.0f);
            const vec3 c = glm::mix(vec3(0.07f, 0.3f, 0.45f), vec3(0.26f, 0.55f, 0.68f), saturate(0.5f + hgt)) +
                           vec3(0.2f) * crest;
            // Alpha runs from 0.58 to 0.70, brightest and most opaque on the crests.
            img.at(x, y) = vec4(c, 0.58f + 0.12f * crest);
        }
    }
    return img;
}

bool paintWater(const std::string& dir) {
    // Water.png is frame 0 at 512 px; the animated frames are 256 px, named Water01 to Water16.
    bool ok = saveImage(paintWaterFrame(512, 0), dir + "/Water.png");
    for (int f = 0; f < 16; ++f) {
        char name[64] = {};
        std::snprintf(name, sizeof name, "/video/water/Water%02d.png", f + 1);
        // The save sits left of && ok so every frame is still written after an earlier failure.
        ok = saveImage(paintWaterFrame(256, f), dir + name) && ok;
    }
    return ok;
}

// Six-armed snowflake: returns the distance in pixels from p to its strokes.
float snowflakeDistance(const vec2& p, const vec2& centre, float radius, float angle) {
    // A huge start value makes the first stroke's distance always win.
    float d = 1e9f;
    for (int arm = 0; arm < 6; ++arm) {
        const float a = angle + kTau * static_cast<float>(arm) / 6.0f;
        const vec2 dir(std::cos(a), std::sin(a));
        const vec2 tip = centre + dir * radius;
        d = std::min(d, distanceToSegment(p, centre, tip));
        // Two pairs of side branches per arm, at 45% and 70% of the radius, 30% and 22% of it
        // long, angled ±0.8 rad off the arm.
        for (float at : {0.45f, 0.7f}) {
            const vec2 base = centre + dir * radius * at;
            const float len = radius * (at < 0.5f ? 0.3f : 0.22f);
            for (float side : {-1.0f, 1.0f}) {
                const float b = a + side * 0.8f;
                d = std::min(d, distanceToSegment(p, base, base + vec2(std::cos(b), std::sin(b)) * len));
            }
        }
    }
    return d;
}

// Our badge: a snowy peak under a snowflake in a blue ring; transparent outside the ring.
bool paintEmblem(const std::string& dir) {
    const int size = 512;
    Image img(size, size);
    const vec3 ringBlue(0.12f, 0.26f, 0.6f);
    const vec2 c(256.0f, 256.0f);
    const std::vector<vec2> mountain = {{60, 420}, {200, 190}, {250, 240}, {320, 150}, {470, 420}};
    const std::vector<vec2> cap = {{200, 190}, {232, 242}, {250, 240}, {272, 222}, {296, 232}, {320, 150},
                                   {346, 192}, {320, 210}, {300, 200}, {276, 250}, {252, 262}, {228, 270}, {170, 238}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float r = glm::length(p - c);
            // Starts fully transparent; the layers below paint over it from the outside in.
            img.at(x, y) = vec4(ringBlue, 0.0f);
            img.blend(x, y, opaque(vec3(1.0f)), coverage(r - 250.0f));
            img.blend(x, y, opaque(ringBlue), coverage(r - 242.0f));
            const float inner = coverage(r - 200.0f);
            const vec3 sky = glm::mix(vec3(0.45f, 0.7f, 0.95f), vec3(0.85f, 0.93f, 1.0f), p.y / size);
            img.blend(x, y, opaque(sky), inner);
            // min with inner clips the mountain and its cap to the disc of radius 200; the
            // snowflake is not clipped.
            img.blend(x, y, opaque(vec3(0.35f, 0.42f, 0.6f)), std::min(inner, coverage(polygonDistance(p, mountain))));
            img.blend(x, y, opaque(vec3(0.97f)), std::min(inner, coverage(polygonDistance(p, cap))));
            // Subtracting 6 px from the stroke distance makes each stroke 12 px wide.
            img.blend(x, y, opaque(vec3(1.0f)), coverage(snowflakeDistance(p, vec2(160, 150), 52.0f, 0.26f) - 6.0f));
            // Ring of small dots.
            for (int k = 0; k < 12; ++k) {
                const float a = kTau * static_cast<float>(k) / 12.0f;
                // Twelve dots of radius 7 at radius 221 sit in the blue band between 200 and 242.
                const vec2 dot = c + vec2(std::cos(a), std::sin(a)) * 221.0f;
                img.blend(x, y, opaque(vec3(1.0f)), coverage(glm::length(p - dot) - 7.0f));
            }
        }
    }
    return saveImage(img, dir + "/pusheen.png");
}

// The monitor's clip: a snowball bouncing in front of hills under a turning snowflake, one
// bounce and one sixth of a turn per loop of 14 frames.
bool paintCrashFrames(const std::string& dir) {
    const int size = 256;
    const int frames = 14;
    bool ok = true;
    const vec3 bezel(0.08f, 0.08f, 0.1f);
    for (int f = 0; f < frames; ++f) {
        const float t = static_cast<float>(f) / frames;
        Image img(size, size);
        // bounce is 0 at frame 0 and peaks at 1 at t = 0.5 (frame 7); the ball moves right from x
        // 70 to about 178 by frame 13.
        const float bounce = std::fabs(std::sin(3.14159265f * t));
        // Only the ground-contact frame squashes: width 26 / 0.82 ≈ 31.7 px, height 26 × 0.82 ≈
        // 21.3 px.
        const float squash = f == 0 ? 0.82f : 1.0f;
        const float ballR = 26.0f;
        // With bounce 0 the ball's bottom touches y = 196, the ground line.
        const vec2 ball(70.0f + 116.0f * t, 196.0f - ballR * squash - 110.0f * bounce);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float v = p.y / size;
                img.at(x, y) = opaque(glm::mix(vec3(0.05f, 0.08f, 0.25f), vec3(0.35f, 0.45f, 0.75f), v));
                // Twinkling stars.
                const uint32_t cell = static_cast<uint32_t>(x / 16 + (y / 16) * 16);
                if (y < 140 && hashUnit(cell, 1U, 601U) > 0.7f) {
                    const vec2 star(static_cast<float>(x / 16 * 16) + 16.0f * hashUnit(cell, 2U, 601U),
                                    static_cast<float>(y / 16 * 16) + 16.0f * hashUnit(cell, 3U, 601U));
                    // One twinkle per loop with a hashed phase, so each star loops with the clip.
                    const float tw = 0.5f + 0.5f * std::sin(kTau * (t + hashUnit(cell, 4U, 601U)));
                    img.blend(x, y, opaque(vec3(1.0f)), coverage(glm::length(p - star) - 1.2f) * tw);
                }
                // Snow hills.
                const float hill = 196.0f - 18.0f * std::sin(p.x / 40.0f + 0.5f) - 8.0f * std::sin(p.x / 13.0f);
                img.blend(x, y, opaque(vec3(0.9f, 0.94f, 1.0f)), coverage(hill - p.y));
                // Snowflake.
                img.blend(x, y, opaque(vec3(0.85f, 0.95f, 1.0f)),
                          coverage(snowflakeDistance(p, vec2(200, 58), 30.0f, kTau / 6.0f * t) - 2.5f));
                // The ball, lit from the upper left, its shadow on the snow.
                const vec2 q = (p - ball) / vec2(ballR / squash, ballR * squash);
                // The shadow shrinks to half its size at the top of the bounce.
                const float shadowScale = 1.0f - 0.5f * bounce;
                const vec2 s = (p - vec2(ball.x, 198.0f)) / vec2(ballR * 1.1f * shadowScale, 5.0f * shadowScale);
                img.blend(x, y, vec4(0.2f, 0.25f, 0.4f, 0.6f), coverage((glm::length(s) - 1.0f) * 5.0f));
                // Points towards the upper left (negative q) come out brighter, with a slight blue
                // lift.
                const float shade = saturate(0.65f + 0.4f * glm::dot(q, vec2(-0.6f, -0.6f)));
                img.blend(x, y, opaque(vec3(shade, shade, std::min(1.0f, shade + 0.08f))),
                          coverage((glm::length(q) - 1.0f) * ballR));
                // Scan lines and the dark bezel.
                if (y % 2 == 1) {
                    img.at(x, y) *= vec4(0.92f, 0.92f, 0.92f, 1.0f);
                }
                // Written last, so the 8 px bezel covers everything drawn under it.
                if (x < 8 || y < 8 || x >= size - 8 || y >= size - 8) {
                    img.at(x, y) = opaque(bezel);
                }
            }
        }
        char name[64] = {};
        // Frames are numbered 421, 431 … 551 (421 + 10 × 13).
        std::snprintf(name, sizeof name, "/video/crash/scene%05d.png", 421 + 10 * f);
        ok = saveImage(img, dir + name) && ok;
    }
    return ok;
}

}  // namespace

bool writeTextures(const std::string& dir) {
    // Each later painter sits left of && ok, so all of them run even after one fails.
    bool ok = paintEmblem(dir);
    ok = paintFur(dir) && ok;
    ok = paintSky(dir) && ok;
    ok = paintSnow(dir) && ok;
    ok = paintRock(dir) && ok;
    ok = paintWood(dir) && ok;
    ok = paintWater(dir) && ok;
    ok = paintCrashFrames(dir) && ok;
    return ok;
}

bool writeLevelMap(const LevelLayout& layout, const std::string& path) {
    const int size = 512;
    Image map(size, size);
    // A 125 m half-size gives 250 m / 512 ≈ 0.49 m per pixel.
    const float metresPerPixel = 2.0f * layout.terrainHalfSize / size;
    // The vec2 holds world (x, z), so origin.y is a z coordinate.
    const vec2 origin(layout.terrainOrigin.x - layout.terrainHalfSize, layout.terrainOrigin.z - layout.terrainHalfSize);
    auto toPixel = [&](float x, float z) { return (vec2(x, z) - origin) / metresPerPixel; };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float wx = origin.x + (static_cast<float>(x) + 0.5f) * metresPerPixel;
            const float wz = origin.y + (static_cast<float>(y) + 0.5f) * metresPerPixel;
            const float h = terrainHeight(layout, wx, wz);
            vec3 c;
            // Bands: under water, the slopes between the water and -1.1 m, snow up to 3 m, then
            // rock fading to white from 10 to 40 m.
            if (h < layout.waterLevel) {
                // Water shades from dark at -10 m to light at -5 m and above.
                c = glm::mix(vec3(0.1f, 0.25f, 0.45f), vec3(0.25f, 0.5f, 0.7f), saturate((h + 10.0f) / 5.0f));
            } else if (h < -1.1f) {
                c = vec3(0.55f, 0.6f, 0.68f);  // steep sides: below the losing height
            } else if (h < 3.0f) {
                c = vec3(0.95f, 0.97f, 1.0f);
            } else {
                c = glm::mix(vec3(0.55f, 0.5f, 0.45f), vec3(0.95f), saturate((h - 10.0f) / 30.0f));
            }
            map.at(x, y) = opaque(c);
        }
    }
    auto disc = [&](const vec2& centre, float radius, const vec4& colour) {
        // The box is padded by 2 px so the antialiased edge is covered.
        for (int y = static_cast<int>(centre.y - radius - 2); y <= static_cast<int>(centre.y + radius + 2); ++y) {
            for (int x = static_cast<int>(centre.x - radius - 2); x <= static_cast<int>(centre.x + radius + 2); ++x) {
                const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                map.blend(x, y, colour, coverage(glm::length(p - centre) - radius));
            }
        }
    };
    auto line = [&](const vec2& a, const vec2& b, float width, const vec4& colour) {
        const vec2 lo = glm::min(a, b) - width - 2.0f;
        const vec2 hi = glm::max(a, b) + width + 2.0f;
        for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y) {
            for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
                const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                map.blend(x, y, colour, coverage(distanceToSegment(p, a, b) - width));
            }
        }
    };
    // Steps by two, joining points 0–1, 2–3 and so on.
    for (size_t i = 1; i < layout.track.size(); i += 2) {
        line(toPixel(layout.track[i - 1].x, layout.track[i - 1].z), toPixel(layout.track[i].x, layout.track[i].z),
             0.6f, vec4(0.3f, 0.35f, 0.45f, 1.0f));
    }
    for (const vec3& r : layout.rocks) {
        // Rocks are 0.7 m discs, but never smaller than 2.5 px.
        disc(toPixel(r.x, r.z), std::max(2.5f, 0.7f / metresPerPixel), vec4(0.85f, 0.1f, 0.1f, 1.0f));
    }
    for (size_t i = 0; i < layout.arrows.size(); ++i) {
        const vec2 p = toPixel(layout.arrows[i].x, layout.arrows[i].z);
        const vec2 d(layout.arrowDirections[i].x, layout.arrowDirections[i].z);
        // A 10 px shaft along the direction; the two head strokes run back from the tip to points
        // 3.5 px to each side, using (d.y, -d.x) as the perpendicular.
        line(p - d * 5.0f, p + d * 5.0f, 1.2f, vec4(0.95f, 0.75f, 0.1f, 1.0f));
        line(p + d * 5.0f, p + d * 1.5f + vec2(d.y, -d.x) * 3.5f, 1.2f, vec4(0.95f, 0.75f, 0.1f, 1.0f));
        line(p + d * 5.0f, p + d * 1.5f - vec2(d.y, -d.x) * 3.5f, 1.2f, vec4(0.95f, 0.75f, 0.1f, 1.0f));
    }
    {
        const vec2 t = toPixel(layout.torus.x, layout.torus.z);
        // Drawn across the torus axis, 8.6 m long.
        const vec2 across(-layout.torusAxis.z, layout.torusAxis.x);
        line(t - across * (4.3f / metresPerPixel), t + across * (4.3f / metresPerPixel), 1.2f,
             vec4(0.6f, 0.3f, 0.8f, 1.0f));
    }
    {
        const vec2 m = toPixel(layout.monitor.x, layout.monitor.z);
        const vec2 across(-layout.monitorNormal.z, layout.monitorNormal.x);
        line(m - across * (2.4f / metresPerPixel), m + across * (2.4f / metresPerPixel), 1.5f,
             vec4(0.1f, 0.1f, 0.1f, 1.0f));
    }
    {
        const vec2 f = toPixel(layout.finishLine.x, layout.finishLine.z);
        const vec2 across(layout.finishAcross.x, layout.finishAcross.z);
        line(f - across * (4.6f / metresPerPixel), f + across * (4.6f / metresPerPixel), 1.2f,
             vec4(0.1f, 0.2f, 0.6f, 1.0f));
        const vec2 c = toPixel(layout.crate.x, layout.crate.z);
        // A line as thick as it is long draws the crate as a rounded block about 1.6 m wide plus 2
        // px.
        const float half = 0.8f / metresPerPixel + 1.0f;
        line(c - vec2(half, 0.0f), c + vec2(half, 0.0f), half, vec4(0.55f, 0.35f, 0.15f, 1.0f));
    }
    const vec2 s = toPixel(layout.start.x, layout.start.z);
    disc(s, 3.5f, vec4(0.1f, 0.7f, 0.2f, 1.0f));
    // The start marker is a green disc with a 9 px stroke towards -z, which is up on the map.
    line(s, s + vec2(0.0f, -9.0f), 1.0f, vec4(0.1f, 0.7f, 0.2f, 1.0f));
    return saveImage(map, path);
}

}  // namespace quarn::levelgen
