#include "trial/tracks.h"

namespace quarn::trial {

const std::vector<Track>& tracks() {
    // The generator writes one file per track; track 1 is the original level.
    static const std::vector<Track> list = {
        {1, "Snow Ridge", "Model/SnowTerrain/track1.dae"},
        {2, "Long Traverse", "Model/SnowTerrain/track2.dae"},
        {3, "Switchbacks", "Model/SnowTerrain/track3.dae"},
        {4, "Climb and Drop", "Model/SnowTerrain/track4.dae"},
        {5, "Lake Ledges", "Model/SnowTerrain/track5.dae"},
    };
    return list;
}

const Track* findTrack(int number) {
    for (const Track& track : tracks()) {
        if (track.number == number) {
            return &track;
        }
    }
    return nullptr;
}

std::string trackListText() {
    std::string text;
    for (const Track& track : tracks()) {
        text += (text.empty() ? "" : ", ") + std::to_string(track.number) + " (" + track.name + ")";
    }
    return text;
}

}  // namespace quarn::trial
