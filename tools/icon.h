// The application icon: the hero's face on snow, painted from fixed seeds like the level's
// textures, for the window and the desktop entry of an installed game.
#pragma once

#include <string>

namespace quarn::levelgen {

// Paints the 256 x 256 icon and saves it as a PNG at path. Prints and returns false on failure.
bool writeIcon(const std::string& path);

}  // namespace quarn::levelgen
