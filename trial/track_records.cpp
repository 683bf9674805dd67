#include "trial/track_records.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "trial/checkpoint_table.h"
#include "trial/corridor.h"
#include "trial/ghost_file.h"
#include "trial/record_file.h"

namespace quarn::trial {

namespace {

// Set-aside records are read only to see whose they are: far above a best time or a
// segments file; a ghost's own limit is its reader's.
constexpr std::size_t kMaxTextRecordBytes = 64 * 1024;

void report(const std::string& line) {
    std::fprintf(stderr, "Records: %s\n", line.c_str());
    std::fflush(stderr);
}

// Brings back the record of this identity when one was set aside, in one line.
void offerBack(const std::string& path, std::size_t maxBytes, const std::function<bool(const std::string&)>& ours) {
    if (path.empty()) {
        return;
    }
    const std::optional<std::string> current = readRecord(path, maxBytes);
    if (current && ours(*current)) {
        return;
    }
    const std::string from = restoreSetAside(path, maxBytes, ours);
    if (!from.empty()) {
        report(path + " of this version of the track came back from " + from);
    }
}

// The files of the track that differ from those the best on disk was set on, when it was set
// on another version: one line naming them, before the records are set aside.
void nameChangedFiles(const std::string& bestFile, const std::string& levelFile, const TrackIdentity& identity) {
    const std::optional<std::string> text = readRecord(bestFile, kMaxTextRecordBytes);
    const std::optional<BestTimeIdentity> onDisk = text ? bestTimeIdentity(*text) : std::nullopt;
    if (!onDisk || onDisk->track == identity.whole) {
        return;
    }
    const std::string checkpoints = checkpointTablePath(levelFile);
    const std::string corridor = corridorTablePath(levelFile);
    std::string changed;
    if (onDisk->tables) {
        const std::pair<bool, std::string> files[] = {{onDisk->tables->level != identity.model, levelFile},
                                                      {onDisk->tables->checkpoints != identity.checkpoints, checkpoints},
                                                      {onDisk->tables->corridor != identity.corridor, corridor}};
        for (const auto& [differs, name] : files) {
            if (differs) {
                changed += (changed.empty() ? "" : " and ") + name;
            }
        }
    }
    if (changed.empty()) {
        // A record from before the files were told apart: one of the three changed.
        changed = levelFile + ", " + checkpoints + " or " + corridor;
    }
    report(changed + " is not as it was when this track's records were set; they are set aside and come back "
                     "when it is again");
}

}  // namespace

TrackRecordFiles trackRecordFiles(int track) {
    TrackRecordFiles files;
    files.best = bestTimePath(track);
    files.ghost = ghostPath(files.best, track);
    files.segments = segmentsPath(files.best);
    return files;
}

TrackRecords openTrackRecords(const TrackRecordFiles& files, const std::string& levelFile, bool tablesWhole,
                              std::size_t segments) {
    TrackRecords records{BestTime(), SegmentBests(segments), std::string()};
    // A damaged table makes another identity: records bound to it would be set aside and
    // new ones set on a track that is not the real one. Nothing is touched.
    if (!tablesWhole) {
        return records;
    }
    const std::optional<TrackIdentity> identity = trackIdentity(levelFile);
    if (!identity) {
        records.bestTime = BestTime(files.best);
        return records;
    }
    if (!files.best.empty()) {
        offerBack(files.best, kMaxTextRecordBytes, [&](const std::string& text) {
            const std::optional<BestTimeIdentity> of = bestTimeIdentity(text);
            return of && of->track == identity->whole;
        });
        offerBack(files.segments, kMaxTextRecordBytes,
                  [&](const std::string& text) { return segmentsIdentity(text) == identity->whole; });
        offerBack(files.ghost, maxGhostFileBytes(),
                  [&](const std::string& bytes) { return decodeGhost(bytes, *identity, nullptr).has_value(); });
        nameChangedFiles(files.best, levelFile, *identity);
        // A ghost of another version goes with its best: written over by the next new best,
        // it would be lost.
        std::string why;
        if (!readGhostFile(files.ghost, *identity, &why) && why == kOtherTrack) {
            const std::string aside = setAsideRecord(files.ghost);
            std::fprintf(stderr, "Ghost: %s: %s; %s, no ghost\n", files.ghost.c_str(), why.c_str(),
                         aside.empty() ? "left in place" : ("kept as " + aside).c_str());
            std::fflush(stderr);
        }
    }
    records.bestTime = BestTime(files.best, *identity, files.ghost, true);
    records.segmentBests = SegmentBests(files.segments, identity->whole, segments, true);
    records.ghostFile = files.ghost;
    return records;
}

}  // namespace quarn::trial
