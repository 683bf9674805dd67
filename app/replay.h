// `quarn --replay FILE`: a recorded run played by the real game. The file's actions go
// through the input seam step by step, the chase camera follows, and when the run has ended
// one line says the recorded time and whether the replay ended the same (won in the same
// step). The player's best time and ghost are left alone. Start-up owns the one replay.
#pragma once

#include <string>
#include <vector>

struct GLFWwindow;

namespace quarn {

namespace scene {
class Scene;
}

struct ReplayArguments {
    bool requested = false;
    std::string file;
    std::string error;               // one line when the option cannot be used
    std::vector<const char*> rest;   // argv without "--replay FILE", for the other arguments
};

// Takes "--replay FILE" (or "--replay=FILE") out of the arguments. Refused with one line: --replay without its
// file, or with --track (a replay plays the track it was recorded on).
ReplayArguments takeReplayArguments(int argc, const char* const* argv);

// Reads the replay and finds the track it was recorded on: that track's number, or 0 after
// one line on standard error naming the file and what is wrong.
int loadReplay(const std::string& file);
// The scene plays the replay from its first step: the file's actions as input, the records
// kept in memory only, the recorded run as the ghost.
void startReplay(scene::Scene& level);
// Once a frame; nothing without a replay. When the replayed run has won, or a second of steps
// past the recorded finish has not, prints the line and asks the window to close.
void checkReplay(GLFWwindow* window, const scene::Scene& level);
// Whether a replay is being played.
bool replayRunning();
// 0 without a replay or when it ended as recorded, else 1.
int replayExitStatus();

}  // namespace quarn
