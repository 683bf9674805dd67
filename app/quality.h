// The picture's quality, for machines that draw in software: how large the 3-D passes are
// drawn and how many passes blur the bloom. High is the whole picture, every pass at the
// window's size; auto moves the size to hold the frame rate (app/auto_scale.h). The player
// picks a level on the command line or with a key, and the key's choice is kept in the
// settings file; without one the start picks by the renderer. Owned by the render settings;
// read by the frame loop and the render targets.
#pragma once

#include <GL/glew.h>

#include <optional>
#include <string>

#include "trial/settings_file.h"

namespace quarn {

enum class Quality { Low, Medium, High, Auto };

struct QualityLevel {
    const char* name;       // as the command line, the settings file and the status line write it
    float renderScale;      // the 3-D passes' size, in window sizes
    int bloomPasses;        // even, so that the last pass writes renderTargets.pingpongTextures[0]
    GLsizei shadowMapSize;  // pixels a side
};

// The fixed levels as they are; auto's name, at the top of its range (see drawnLevel).
const QualityLevel& qualityLevel(Quality quality);

// What is drawn at quality now: the fixed level, or auto's at the scale its controller
// picked (autoScale, window sizes), with the bloom and the shadow map that low and medium
// have at their scales.
QualityLevel drawnLevel(Quality quality, float autoScale);

// "auto", "low", "medium" or "high"; nullopt for anything else.
std::optional<Quality> qualityNamed(const std::string& name);

// The key's order: auto, low, medium, high, then auto again.
Quality nextQuality(Quality quality);

// The window-sized targets' size at scale (window sizes) for a window of windowSize pixels
// along one side: at least one pixel.
GLsizei renderSizeFor(float scale, GLsizei windowSize);

// GL_RENDERER names a renderer that draws on the processor (Mesa's llvmpipe, softpipe or
// swrast, or any that calls itself software): a first start there picks auto.
bool namesSoftwareRenderer(const std::string& renderer);

// The console line and status message of a first start that picked auto.
constexpr const char* kFirstStartAutoLine = "Quality: auto (no graphics card found; F12 changes it)";

// The name of the setting in the settings file.
constexpr const char* kQualitySetting = "quality";

// The settings file's quality, when it names one; a value that is not a level is one line
// on standard error and nullopt (the start then picks as on a first start).
std::optional<Quality> qualityFromSettingsFile();
// The same from settings already read from the file at path.
std::optional<Quality> qualityFromSettings(const trial::Settings& settings, const std::string& path);

// Writes quality into the settings file, for the next start.
bool keepQuality(Quality quality);

}  // namespace quarn
