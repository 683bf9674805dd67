// `quarn --replay FILE`: a recorded run played by the real game. The file's actions go
// through the input seam step by step, the chase camera follows, and when the run has ended
// one line says the recorded time and whether the replay ended the same (won in the same
// step). The player's best time and ghost are left alone. Start-up owns the one replay.
#pragma once

#include <string>
#include <vector>

#include "trial/ghost_file.h"
#include "trial/replay_viewer.h"
#include "trial/run_recording.h"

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

// Reads a run's file (a ghost or a last run; a relative name from where the player started
// the game) and finds the track it was recorded on: that track's number, or 0 with why saying
// what is wrong.
int readRunFile(const std::string& file, trial::GhostRun* run, std::string* why);
// A file name as one line may show it: bytes outside printable ASCII as \xNN.
std::string shownFileName(const std::string& file);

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
// Whether it is a run watched from the game, which ENTER leaves for the player's level.
bool replayWatching();
// 0 without a replay or when it ended as recorded, else 1.
int replayExitStatus();

// The viewer over a replay (this one, or a run watched from a card or the track list): P,
// LEFT, RIGHT, O and ENTER go to it while a replay plays. True when the key was its.
bool replayViewerTakes(int key);
// The game time a frame of frameTime real seconds plays: frameTime without a replay, else as
// the viewer's speed, pause and single step give it.
double replayFrameTime(double frameTime);
// The viewer's state for the overlay; null without a replay.
const trial::ViewerSnapshot* replayViewerSnapshot();

// Watches a run of the track of that number in the real game: the player's level is set
// aside as it stands and a fresh level of the track plays the run; ENTER comes back to the
// player's level as it was. False, with a status message, when there is nothing to watch or
// the level cannot be built.
bool watchRun(const trial::RunRecord& run, int track);
// The player's run as it last ended on this track ("V: watch this run" on a result card).
bool watchLastRun(const scene::Scene& level);
// The best run (B) or the last run (V) of a track, read from its file (the track list).
bool watchKeptRun(int track, bool best);
// Once a frame, after the keys: the viewer left (ENTER), the player's level comes back.
void leaveWatchedRun();
// Drops the replay, its keys and its viewer, whatever its state (a test's end: the game's own
// replays end by their verdict or by ENTER).
void stopReplay();

}  // namespace quarn
