// Measures what a player sees in screenshots of the game, for the scenery test. Each check
// prints its figures on one line and exits with status 1 when the picture fails it.
//
//   picture_check sky <shot.png>
//       The sky seen above the land is darker and bluer at the top than down at the horizon.
//   picture_check sun <shot.png> <x> <y>
//       The brightest part of the picture is the sun, expected near pixel (x, y).
//   picture_check contrast <with_text.png> <without_text.png> <x> <y> <w> <h> <r> <g> <b>
//       The text in the box (its pixels: the ones that changed and show about the colour
//       r, g, b) contrasts with the pixels round it by at least 4.5 : 1 (WCAG).
//   picture_check colour <with_text.png> <without_text.png> <x> <y> <w> <h>
//       Prints the colour of the text in the box: the median of its most saturated pixels.
// Pixels are counted from the top-left corner; colours are 0..1.
#include <IL/il.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<glm::vec3> pixels;  // rows from the top
    glm::vec3 at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool load(const char* path, Picture* picture) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (!ilLoadImage(path) || !ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        ilDeleteImages(1, &image);
        return false;
    }
    picture->width = ilGetInteger(IL_IMAGE_WIDTH);
    picture->height = ilGetInteger(IL_IMAGE_HEIGHT);
    const ILubyte* data = ilGetData();
    picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
    for (size_t i = 0; i < picture->pixels.size(); ++i) {
        picture->pixels[i] = glm::vec3(data[3 * i], data[3 * i + 1], data[3 * i + 2]) / 255.0f;
    }
    ilDeleteImages(1, &image);
    return true;
}

// WCAG's relative luminance of an sRGB colour.
float luminance(const glm::vec3& c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(float a, float b) {
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

float blueness(const glm::vec3& c) {
    return c.b - 0.5f * (c.r + c.g);
}

float median(std::vector<float> values) {
    if (values.empty()) {
        return 0.0f;
    }
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Down every column from the top while the colour changes smoothly: that run is sky (the
// first hard edge is the land's outline). The top and the bottom fifths of the long runs
// are the zenith side and the horizon side of the sky.
int checkSky(const Picture& p) {
    glm::vec3 top(0.0f);
    glm::vec3 low(0.0f);
    int columns = 0;
    int count = 0;
    for (int x = 0; x < p.width; x += 4) {
        int end = 1;
        while (end < p.height && glm::length(p.at(x, end) - p.at(x, end - 1)) < 0.06f) {
            ++end;
        }
        if (end < p.height / 5) {
            continue;
        }
        ++columns;
        for (int y = 0; y < end / 5; ++y) {
            top += p.at(x, y);
            low += p.at(x, end - 1 - y);
            ++count;
        }
    }
    if (columns < 20) {
        std::printf("sky: only %d columns of open sky\n", columns);
        return 1;
    }
    top /= static_cast<float>(count);
    low /= static_cast<float>(count);
    const float topLuminance = luminance(top);
    const float lowLuminance = luminance(low);
    std::printf("sky: %d columns; top (%.3f %.3f %.3f) luminance %.3f blueness %.3f; horizon (%.3f %.3f %.3f) "
                "luminance %.3f blueness %.3f\n",
                columns, top.r, top.g, top.b, topLuminance, blueness(top), low.r, low.g, low.b, lowLuminance,
                blueness(low));
    const bool ok = topLuminance < lowLuminance - 0.02f && blueness(top) > blueness(low) + 0.01f;
    return ok ? 0 : 1;
}

// The brightest 32 x 32 block of the picture must hold the expected sun position, or lie
// next to it.
int checkSun(const Picture& p, int sunX, int sunY) {
    const int block = 32;
    float best = -1.0f;
    int bestX = 0;
    int bestY = 0;
    for (int by = 0; by + block <= p.height; by += block / 2) {
        for (int bx = 0; bx + block <= p.width; bx += block / 2) {
            float sum = 0.0f;
            for (int y = by; y < by + block; ++y) {
                for (int x = bx; x < bx + block; ++x) {
                    sum += luminance(p.at(x, y));
                }
            }
            if (sum > best) {
                best = sum;
                bestX = bx + block / 2;
                bestY = by + block / 2;
            }
        }
    }
    const float away = std::hypot(static_cast<float>(bestX - sunX), static_cast<float>(bestY - sunY));
    std::printf("sun: brightest block at (%d, %d), mean luminance %.3f, %.0f px from (%d, %d)\n", bestX, bestY,
                best / (block * block), away, sunX, sunY);
    return away <= 1.5f * block ? 0 : 1;
}

struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

bool changed(const Picture& a, const Picture& b, int x, int y) {
    const glm::vec3 d = glm::abs(a.at(x, y) - b.at(x, y));
    return std::max(d.r, std::max(d.g, d.b)) > 0.1f;
}

// The glyphs' own pixels: changed by the text and within 0.15 of its colour.
bool isGlyph(const Picture& with, const Picture& without, int x, int y, const glm::vec3& colour) {
    return changed(with, without, x, y) && glm::length(with.at(x, y) - colour) < 0.15f;
}

int checkContrast(const Picture& with, const Picture& without, const Box& box, const glm::vec3& colour) {
    std::vector<float> ratios;
    const int reach = 2;  // pixels: what lies right round a glyph pixel
    for (int y = box.y; y < box.y + box.h; ++y) {
        for (int x = box.x; x < box.x + box.w; ++x) {
            if (!isGlyph(with, without, x, y, colour)) {
                continue;
            }
            float around = 0.0f;
            int count = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int u = x + dx;
                    const int v = y + dy;
                    if (u < 0 || v < 0 || u >= with.width || v >= with.height || isGlyph(with, without, u, v, colour)) {
                        continue;
                    }
                    around += luminance(with.at(u, v));
                    ++count;
                }
            }
            if (count > 0) {
                ratios.push_back(contrast(luminance(with.at(x, y)), around / static_cast<float>(count)));
            }
        }
    }
    if (ratios.size() < 200) {
        std::printf("contrast: only %zu text pixels of the colour (%.2f %.2f %.2f)\n", ratios.size(), colour.r,
                    colour.g, colour.b);
        return 1;
    }
    std::sort(ratios.begin(), ratios.end());
    const float low = ratios[ratios.size() / 10];
    const float mid = ratios[ratios.size() / 2];
    std::printf("contrast: %zu text pixels; against their surroundings median %.2f : 1, tenth percentile %.2f : 1\n",
                ratios.size(), mid, low);
    return mid >= 4.5f ? 0 : 1;
}

int measureColour(const Picture& with, const Picture& without, const Box& box) {
    std::vector<float> saturation;
    std::vector<glm::vec3> colours;
    for (int y = box.y; y < box.y + box.h; ++y) {
        for (int x = box.x; x < box.x + box.w; ++x) {
            if (!changed(with, without, x, y)) {
                continue;
            }
            const glm::vec3 c = with.at(x, y);
            colours.push_back(c);
            saturation.push_back(std::max(c.r, std::max(c.g, c.b)) - std::min(c.r, std::min(c.g, c.b)));
        }
    }
    if (colours.empty()) {
        std::printf("colour: no text in the box\n");
        return 1;
    }
    // The most saturated quarter: the glyphs' interiors, not their dark rims.
    std::vector<float> sorted = saturation;
    std::sort(sorted.begin(), sorted.end());
    const float cut = sorted[sorted.size() * 3 / 4];
    std::vector<float> r;
    std::vector<float> g;
    std::vector<float> b;
    for (size_t i = 0; i < colours.size(); ++i) {
        if (saturation[i] >= cut) {
            r.push_back(colours[i].r);
            g.push_back(colours[i].g);
            b.push_back(colours[i].b);
        }
    }
    std::printf("colour: %zu text pixels, the glyphs show (%.3f %.3f %.3f)\n", colours.size(), median(r), median(g),
                median(b));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ilInit();
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    const std::string command = argc > 1 ? argv[1] : "";
    Picture first;
    Picture second;
    if (command == "sky" && argc == 3 && load(argv[2], &first)) {
        return checkSky(first);
    }
    if (command == "sun" && argc == 5 && load(argv[2], &first)) {
        return checkSun(first, std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if ((command == "contrast" && argc == 11) || (command == "colour" && argc == 8)) {
        if (!load(argv[2], &first) || !load(argv[3], &second)) {
            return 1;
        }
        const Box box{std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
        if (box.x < 0 || box.y < 0 || box.x + box.w > first.width || box.y + box.h > first.height ||
            first.width != second.width || first.height != second.height) {
            std::fprintf(stderr, "the box does not fit the pictures\n");
            return 1;
        }
        if (command == "colour") {
            return measureColour(first, second, box);
        }
        const glm::vec3 colour(std::strtof(argv[8], nullptr), std::strtof(argv[9], nullptr),
                               std::strtof(argv[10], nullptr));
        return checkContrast(first, second, box, colour);
    }
    std::fprintf(stderr, "usage: see the head of picture_check.cpp\n");
    return 1;
}
