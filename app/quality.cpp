#include "app/quality.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/render_targets.h"
#include "trial/settings_file.h"

namespace quarn {

namespace {

// Low draws a quarter of the pixels and medium a little over half: the 3-D passes' cost on
// a software rasterizer goes with the pixels they fill. Bloom at a smaller size reaches
// further per pass (a texel covers more of the window), so fewer passes give about the same
// glow: a kernel of n passes spreads sqrt(n / 4) texels, 1.6 window pixels at high.
// Low's shadow map has a quarter of the texels: a redraw of the still casters and the copy
// behind the moving ones cost a quarter, and a texel (5 cm) is still finer than low's pixels.
// Auto's entry gives its name and the top of its range; what it draws follows its scale.
const QualityLevel kLevels[] = {
    {"low", 0.5f, 2, kShadowMapSize / 2},
    {"medium", 0.75f, 6, kShadowMapSize},
    {"high", 1.0f, 10, kShadowMapSize},
    {"auto", 1.0f, 10, kShadowMapSize},
};

// The scale at and under which the shadow map is low's.
constexpr float kSmallShadowMapScale = 0.5f;

// Ten passes at the whole size; at a smaller scale the passes that spread the glow as far in
// window pixels: a kernel of n passes spreads sqrt(n / 4) texels, so n goes with the scale's
// square (low's 2 at 0.5, medium's 6 at 0.75). Even, at least 2.
int bloomPassesAt(float scale) {
    const float half = std::round(5.0f * scale * scale);
    return std::max(2, 2 * static_cast<int>(half));
}

}  // namespace

const QualityLevel& qualityLevel(Quality quality) {
    return kLevels[static_cast<int>(quality)];
}

QualityLevel drawnLevel(Quality quality, float autoScale) {
    if (quality != Quality::Auto) {
        return qualityLevel(quality);
    }
    const GLsizei shadow = autoScale <= kSmallShadowMapScale ? kShadowMapSize / 2 : kShadowMapSize;
    return {qualityLevel(Quality::Auto).name, autoScale, bloomPassesAt(autoScale), shadow};
}

bool namesSoftwareRenderer(const std::string& renderer) {
    std::string lower = renderer;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::optional<Quality> qualityNamed(const std::string& name) {
    for (const Quality quality : {Quality::Auto, Quality::Low, Quality::Medium, Quality::High}) {
        if (name == qualityLevel(quality).name) {
            return quality;
        }
    }
    return std::nullopt;
}

Quality nextQuality(Quality quality) {
    switch (quality) {
        case Quality::Low:
            return Quality::Medium;
        case Quality::Medium:
            return Quality::High;
        case Quality::High:
            return Quality::Auto;
        default:
            return Quality::Low;
    }
}

GLsizei renderSizeFor(float scale, GLsizei windowSize) {
    const float scaled = std::round(static_cast<float>(windowSize) * scale);
    return std::max<GLsizei>(1, static_cast<GLsizei>(scaled));
}

std::optional<Quality> qualityFromSettingsFile() {
    const std::string path = trial::settingsPath();
    return qualityFromSettings(trial::loadSettings(path), path);
}

std::optional<Quality> qualityFromSettings(const trial::Settings& settings, const std::string& path) {
    const std::optional<std::string> value = settings.value(kQualitySetting);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<Quality> quality = qualityNamed(*value);
    if (!quality) {
        std::fprintf(stderr,
                     "Settings: %s: quality = %s is not auto, low, medium or high; the start picks as on a first start\n",
                     path.c_str(), trial::shownText(*value).c_str());
        std::fflush(stderr);
    }
    return quality;
}

bool keepQuality(Quality quality) {
    return trial::saveSetting(trial::settingsPath(), kQualitySetting, qualityLevel(quality).name);
}

}  // namespace quarn
