// The tracks the game can play, in one list: each one's number, name, level file and target
// times. Start-up
// picks one and hands it to the Scene; menus list the tracks from here.
#pragma once

#include <string>
#include <vector>

#include "trial/medal.h"

namespace quarn::trial {

struct Track {
    int number = 0;               // 1, 2, ...: what the player types after --track
    std::string name;             // shown in lists
    std::string levelFile;        // the COLLADA file, relative to the asset folder
    MedalTimes medals;            // steps: the targets a best time earns its medal against
};

// Every track, in order of number; the first is the one played when nothing picks another.
const std::vector<Track>& tracks();

// The track with that number, or null when there is none.
const Track* findTrack(int number);

// "1 (Snow Ridge), 2 (Long Traverse), ...": every track, for a message naming them.
std::string trackListText();

}  // namespace quarn::trial
