// The list of tracks a player picks from (TAB on the result or pause card), each with its
// best time, medal and sum of best, and the player's request for another track, which the
// frame loop carries out between two frames. Process-wide shell state, like the status message.
#pragma once

#include <string>
#include <vector>

namespace quarn {

struct TrackMenu {
    bool open = false;
    size_t selected = 0;             // index into scene::tracks()
    std::vector<std::string> lines;  // one per track: number, name, best, medal, sum of best
    // The chosen track's best five: a heading, then one line per win ("1st  30.7 s  2026-12-18  Gold").
    std::vector<std::string> table;
};

extern TrackMenu trackMenu;

// Another track asked for by N or the list: its number, or 0 for none.
extern int requestedTrack;

// Opens the list on the track being played, reading every track's best time.
void openTrackMenu(int currentTrack);
void closeTrackMenu();
// Moves the selection by `by` places, wrapping round the list.
void moveTrackSelection(int by);
// The selected track's number.
int selectedTrack();
// The track after `track` in the list, wrapping round to the first.
int nextTrack(int track);

}  // namespace quarn
