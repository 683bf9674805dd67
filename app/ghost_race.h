// `quarn --ghost FILE`: anyone's ghost file raced instead of the player's own best, on the
// track it was recorded on. Before it is raced it is proved: its keys are re-run through the
// same physics, nothing drawn, and it must win in the step it says it won in. Start-up owns
// the one raced ghost.
#pragma once

#include <string>
#include <vector>

namespace quarn {

namespace scene {
class Scene;
}

struct GhostArguments {
    bool requested = false;
    std::string file;
    std::string error;              // one line when the option cannot be used
    std::vector<const char*> rest;  // argv without "--ghost FILE"
};

// Takes "--ghost FILE" out of the arguments. Refused with one line: --ghost without its file,
// twice, with --track (the ghost races on its own track) or with --replay.
GhostArguments takeGhostArguments(int argc, const char* const* argv);

// Reads the ghost and finds its track: that track's number, or 0 after one line on standard
// error naming the file and what is wrong (a lost run is no ghost to race).
int loadRacedGhost(const std::string& file);

// Re-runs the ghost on the freshly built level, without drawing, then starts the level's run
// anew. True after "Ghost: 31.2 s, verified" on standard output; false after one line on
// standard error when it does not win in its own finish step with every pose it shows.
// Keeps no record.
bool verifyRacedGhost(scene::Scene& level);

// After the player's records are read: the verified ghost is the one raced.
void raceVerifiedGhost(scene::Scene& level);

}  // namespace quarn
