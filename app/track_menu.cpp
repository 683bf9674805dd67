#include "app/track_menu.h"

#include <optional>
#include <string>

#include "app/hud.h"
#include "trial/best_time.h"
#include "trial/ghost_file.h"
#include "trial/tracks.h"

namespace quarn {

TrackMenu trackMenu;
int requestedTrack = 0;

void openTrackMenu(int currentTrack) {
    const std::vector<trial::Track>& tracks = trial::tracks();
    trackMenu.open = true;
    trackMenu.lines.clear();
    trackMenu.selected = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const trial::Track& track = tracks[i];
        if (track.number == currentTrack) {
            trackMenu.selected = i;
        }
        // A damaged record says so on standard error and shows as none.
        const std::string file = trial::bestTimePath(track.number);
        const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
        const trial::BestTime best = identity ? trial::BestTime(file, identity->whole, std::string(), false)
                                              : trial::BestTime(file);
        const std::string time = best.hasBest() ? tenthsText(best.bestSteps()) + " s" : "-";
        trackMenu.lines.push_back(std::to_string(track.number) + "  " + track.name + "   best: " + time);
    }
}

void closeTrackMenu() {
    trackMenu.open = false;
}

void moveTrackSelection(int by) {
    const int count = static_cast<int>(trial::tracks().size());
    if (count == 0) {
        return;
    }
    const int moved = (static_cast<int>(trackMenu.selected) + by) % count;
    trackMenu.selected = static_cast<size_t>(moved < 0 ? moved + count : moved);
}

int selectedTrack() {
    const std::vector<trial::Track>& tracks = trial::tracks();
    return trackMenu.selected < tracks.size() ? tracks[trackMenu.selected].number : 1;
}

int nextTrack(int track) {
    const std::vector<trial::Track>& tracks = trial::tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].number == track) {
            return tracks[(i + 1) % tracks.size()].number;
        }
    }
    return tracks.empty() ? 1 : tracks.front().number;
}

}  // namespace quarn
