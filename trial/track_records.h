// Which of the player's records a track is played with, decided by start-up each time a track
// is loaded; the Scene then holds them. A track whose checkpoint and corridor tables were read
// plays with the records of its identity (records of that identity set aside earlier come
// back first); a track whose table is damaged or missing plays with none, and its record
// files are neither read, moved nor written, so they are there, whole, when the table is.
#pragma once

#include <cstddef>
#include <string>

#include "trial/best_time.h"
#include "trial/segment_bests.h"

namespace quarn::trial {

// The files of one track's records in the user's data folder (all empty without one).
struct TrackRecordFiles {
    std::string best;
    std::string ghost;
    std::string segments;
};
TrackRecordFiles trackRecordFiles(int track);

struct TrackRecords {
    BestTime bestTime;         // memory only when the records are not kept
    SegmentBests segmentBests;
    std::string ghostFile;     // the ghost to read and race; empty for none
};

// The records of the track whose level file is given. tablesWhole: both of its tables were
// read (one that was not has said so in its own line, naming the table). segments: the
// track's gates and one. A record of another version of the track is set aside, never
// deleted, with a line naming the file of the track that changed since it was set.
TrackRecords openTrackRecords(const TrackRecordFiles& files, const std::string& levelFile, bool tablesWhole,
                              std::size_t segments);

}  // namespace quarn::trial
