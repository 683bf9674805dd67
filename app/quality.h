// The picture's quality, for machines that draw in software: how large the 3-D passes are
// drawn and how many passes blur the bloom. High is the whole picture, every pass at the window's size; the player picks
// a level on the command line or with a key, and the key's choice is kept in the settings
// file. Owned by the render settings; read by the frame loop and the render targets.
#pragma once

#include <GL/glew.h>

#include <optional>
#include <string>

#include "trial/settings_file.h"

namespace quarn {

enum class Quality { Low, Medium, High };

struct QualityLevel {
    const char* name;       // as the command line, the settings file and the status line write it
    float renderScale;      // the 3-D passes' size, in window sizes
    int bloomPasses;        // even, so that the last pass writes renderTargets.pingpongTextures[0]
    GLsizei shadowMapSize;  // pixels a side
};

const QualityLevel& qualityLevel(Quality quality);

// "low", "medium" or "high"; nullopt for anything else.
std::optional<Quality> qualityNamed(const std::string& name);

// The key's order: low, medium, high, then low again.
Quality nextQuality(Quality quality);

// The window-sized targets' size at quality for a window of windowSize pixels along one
// side: at least one pixel.
GLsizei renderSizeFor(Quality quality, GLsizei windowSize);

// The name of the setting in the settings file.
constexpr const char* kQualitySetting = "quality";

// The settings file's quality, when it names one; a value that is not a level is one line
// on standard error and nullopt.
std::optional<Quality> qualityFromSettingsFile();
// The same from settings already read from the file at path.
std::optional<Quality> qualityFromSettings(const trial::Settings& settings, const std::string& path);

// Writes quality into the settings file, for the next start.
void keepQuality(Quality quality);

}  // namespace quarn
