// Paints the level's textures, animation frames and the reviewers' top-down map, all from
// fixed seeds, and saves them under the asset folder.
#pragma once

#include "tools/level_layout.h"

#include <string>

namespace quarn::levelgen {

// Writes the ten level textures and both frame sequences under textureDir (which must exist,
// with its video/crash and video/water folders). Returns false if any file failed.
bool writeTextures(const std::string& textureDir);

// Top-down map of the level: terrain shaded by height, the track, rocks, crate, start, arrows,
// ring, screen and finish. North (-z, the way the hero starts) is up.
bool writeLevelMap(const LevelLayout& layout, const std::string& path);

}  // namespace quarn::levelgen
