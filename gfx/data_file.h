// A look at a game data file before a library opens it by name: the libraries open what
// they are given and read it to the end, so a FIFO there would block the game for good and
// a device or folder would fail somewhere deep inside them. Used by every loader.
#pragma once

#include <string>

namespace quarn {

// Why the file at path cannot be read as a data file ("not a regular file", or the system's
// reason such as "No such file or directory"); empty when it is a regular file. Links are
// followed (the installed font is one). Never blocks.
std::string dataFileProblem(const std::string& path);
// The same, and "larger than N MB" for a file of more than maxBytes: the libraries read a
// file whole into memory, so a huge one would take the machine's memory before failing.
std::string dataFileProblem(const std::string& path, long long maxBytes);

// The most a shader source or a model (the level included) may hold, far above the game's
// own files (a few KB of GLSL, about 1 MB of level).
constexpr long long kMaxShaderBytes = 1ll << 20;
constexpr long long kMaxModelBytes = 64ll << 20;

}  // namespace quarn
