// Start-up and shutdown of the whole game, in their fixed order.
#pragma once

#include <memory>

namespace quarn {

namespace scene {
class Scene;
}

// Parses the command line, starts everything, runs the frame loop and shuts down.
// Returns the process exit status; fatal start-up errors exit with status 1.
int runGame(int argc, const char* const* argv);

// Replaces the level with the track of that number (a fresh run, its records and ghost).
// False, with one line on standard error, when it cannot be built: the old level stays.
bool switchToTrack(int number);

// A fresh level of the track of that number, built beside the one in play (no records read);
// null, with one line on standard error, when it cannot be built.
std::unique_ptr<scene::Scene> buildTrackLevel(int number);

// Builds the eight shader programs into their slots, in order, with their console lines.
// Any failure ends the process.
void buildShaders();

}  // namespace quarn
