// Target times of a track and the medal a time earns against them. The targets stand in the
// track's entry of the track list (trial/tracks.h).
#pragma once

#include <cstdint>
#include <string>

namespace quarn::trial {

enum class Medal { None, Bronze, Silver, Gold, Ace };

// A time at or under a target earns its medal; steps of the game's clock, each target under
// the one before.
struct MedalTimes {
    uint32_t bronze = 0;
    uint32_t silver = 0;
    uint32_t gold = 0;
    uint32_t ace = 0;
};

// The best medal a run of `steps` earns (None for no targets or a time over bronze).
Medal medalFor(const MedalTimes& times, uint32_t steps);
// "Ace", "Gold", "Silver", "Bronze"; empty for None.
const char* medalName(Medal medal);
// "Bronze 60.0  Silver 50.0  Gold 42.0  Ace 38.0": the targets as the pause card shows them.
std::string medalTargetsText(const MedalTimes& times);

}  // namespace quarn::trial
