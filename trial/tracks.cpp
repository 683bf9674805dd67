#include "trial/tracks.h"

#include "trial/run_clock.h"

namespace quarn::trial {

namespace {

// A target in tenths of a second, as steps of the game's clock.
constexpr uint32_t tenths(uint32_t t) {
    return t * kStepsPerSecond / 10;
}

}  // namespace

const std::vector<Track>& tracks() {
    // The generator writes one file per track; track 1 is the original level. The targets
    // (bronze, silver, gold, ace) come from the test autopilot's measured runs
    // (tests/scene/track_runs_test.cpp): ace a few per cent over its time at 60 frames a
    // second (track 1: 19.7 s), gold about 5 % over its time at 3 frames a second, its slowest
    // (track 1: 27.0 s), so that every gold can be reached on any machine; silver and bronze
    // about a quarter and a half again over gold.
    static const std::vector<Track> list = {
        {1, "Snow Ridge", "Model/SnowTerrain/track1.dae", {tenths(450), tenths(350), tenths(285), tenths(205)}},
        {2, "Long Traverse", "Model/SnowTerrain/track2.dae", {tenths(580), tenths(460), tenths(380), tenths(290)}},
        {3, "Switchbacks", "Model/SnowTerrain/track3.dae", {tenths(520), tenths(410), tenths(335), tenths(240)}},
        {4, "Climb and Drop", "Model/SnowTerrain/track4.dae", {tenths(540), tenths(420), tenths(345), tenths(265)}},
        {5, "Lake Ledges", "Model/SnowTerrain/track5.dae", {tenths(500), tenths(390), tenths(320), tenths(225)}},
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
