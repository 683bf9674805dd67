#include "app/track_menu.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

#include "app/hud.h"
#include "trial/best_five.h"
#include "trial/best_time.h"
#include "trial/checkpoints.h"
#include "trial/ghost_file.h"
#include "trial/segment_bests.h"
#include "trial/tracks.h"

namespace quarn {

TrackMenu trackMenu;
int requestedTrack = 0;

namespace {

// What the record file was when it was last read: any write (a new best, another copy's)
// replaces it under a new inode, so an unchanged stamp means an unchanged record.
struct RecordStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified = 0;  // nanoseconds
    long long changed = 0;   // nanoseconds

    bool operator==(const RecordStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
};

RecordStamp stampOf(const std::string& path) {
    RecordStamp stamp;
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec;
    stamp.changed = info.st_ctim.tv_sec * 1000000000ll + info.st_ctim.tv_nsec;
    return stamp;
}

struct KnownBest {
    std::string path;
    RecordStamp stamp;
    RecordStamp segmentsStamp;
    std::optional<uint32_t> steps;
    std::optional<uint32_t> sumOfBest;
};

// Each track's best as the list last read it. Reading a record that cannot be used prints
// its line; the list reads a record again only when the file has changed, so each of those
// lines is said once per start however often the list opens.
std::map<int, KnownBest> knownBests;

KnownBest bestOf(const trial::Track& track) {
    const std::string path = trial::bestTimePath(track.number);
    // No data folder: start-up has said so once, and no track has a record to read.
    if (path.empty()) {
        return KnownBest();
    }
    const std::string segments = trial::segmentsPath(path);
    const RecordStamp stamp = stampOf(path);
    const RecordStamp segmentsStamp = stampOf(segments);
    const auto known = knownBests.find(track.number);
    if (known != knownBests.end() && known->second.path == path && known->second.stamp == stamp &&
        known->second.segmentsStamp == segmentsStamp) {
        return known->second;
    }
    // A damaged record says so on standard error and shows as none; one of another version
    // of the track shows as none and is left where it is (the track's own start sets it aside).
    const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
    const trial::BestTime best =
        identity ? trial::BestTime(path, identity->whole, std::string(), false) : trial::BestTime(path);
    KnownBest entry{path, stamp, segmentsStamp,
                    best.hasBest() ? std::optional<uint32_t>(best.bestSteps()) : std::nullopt, std::nullopt};
    if (identity && segmentsStamp.exists) {
        const size_t count = trial::Checkpoints::load(track.levelFile).table().size() + 1;
        entry.sumOfBest = trial::SegmentBests(segments, identity->whole, count, false).sum();
    }
    knownBests[track.number] = entry;
    return entry;
}

// The table of the chosen track's best five, read afresh (it is a few lines), saying nothing
// of a damaged one: its own track's start says that once.
void readChosenTable() {
    trackMenu.table.clear();
    const std::vector<trial::Track>& tracks = trial::tracks();
    if (trackMenu.selected >= tracks.size()) {
        return;
    }
    const trial::Track& track = tracks[trackMenu.selected];
    const std::string path = trial::bestTimePath(track.number);
    const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
    trackMenu.table.push_back("Best five on track " + std::to_string(track.number) +
                              "   B: watch best run   V: watch last run");
    if (path.empty() || !identity) {
        return;
    }
    const trial::BestFive five(trial::bestFivePath(path, track.number), identity->whole, track.medals, false);
    for (size_t i = 0; i < five.entries().size(); ++i) {
        const trial::FiveEntry& entry = five.entries()[i];
        trackMenu.table.push_back(std::to_string(i + 1) + ".  " + tenthsText(entry.steps) + " s   " + entry.date +
                                  "   " + (entry.medal == "-" ? std::string("no medal") : entry.medal));
    }
    if (five.entries().empty()) {
        trackMenu.table.push_back("no wins yet");
    }
}

}  // namespace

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
        // Best, its medal, then the sum of best: what there is to chase on each track.
        const KnownBest best = bestOf(track);
        std::string line = std::to_string(track.number) + "  " + track.name + "   best: " +
                           (best.steps ? tenthsText(*best.steps) + " s" : "-");
        const trial::Medal medal = best.steps ? trial::medalFor(track.medals, *best.steps) : trial::Medal::None;
        if (medal != trial::Medal::None) {
            line += std::string("  ") + trial::medalName(medal);
        }
        if (best.sumOfBest) {
            line += "   sum of best: " + tenthsText(*best.sumOfBest) + " s";
        }
        trackMenu.lines.push_back(line);
    }
    readChosenTable();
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
    readChosenTable();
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
