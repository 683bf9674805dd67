#include "app/quality.h"

#include <algorithm>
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
const QualityLevel kLevels[] = {
    {"low", 0.5f, 2, kShadowMapSize / 2},
    {"medium", 0.75f, 6, kShadowMapSize},
    {"high", 1.0f, 10, kShadowMapSize},
};

}  // namespace

const QualityLevel& qualityLevel(Quality quality) {
    return kLevels[static_cast<int>(quality)];
}

std::optional<Quality> qualityNamed(const std::string& name) {
    for (const Quality quality : {Quality::Low, Quality::Medium, Quality::High}) {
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
        default:
            return Quality::Low;
    }
}

GLsizei renderSizeFor(Quality quality, GLsizei windowSize) {
    const float scaled = std::round(static_cast<float>(windowSize) * qualityLevel(quality).renderScale);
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
        std::fprintf(stderr, "Settings: %s: quality = %s is not low, medium or high; high is used\n", path.c_str(),
                     value->c_str());
        std::fflush(stderr);
    }
    return quality;
}

void keepQuality(Quality quality) {
    trial::saveSetting(trial::settingsPath(), kQualitySetting, qualityLevel(quality).name);
}

}  // namespace quarn
