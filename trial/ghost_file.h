// The ghost file: the best run on one track, kept beside the best time, and the last run on
// it (won or lost), kept beside the ghost in the same format. One writer and one reader,
// here. The Ghost reads it, the best time's decision and the last run write it; a replay
// reads either.
//
// All numbers little-endian; floats IEEE 754 single precision.
//
//   offset  size  field
//        0     8  magic "QUARNGHO"
//        8     4  format version (kGhostFormatVersion)
//       12    16  game version that recorded it, text padded with zero bytes
//       28     8  track identity: FNV-1a 64 of the track file's bytes
//       36     4  step rate, steps per second (60)
//       40     4  step count n (at most kMaxRecordedSteps)
//       44     4  end step: the step that won (or lost, see below), 1..n
//       48     4  clock start step: the step the run's clock started in, 1..end (0 for a
//                 lost run whose clock never started)
//       52     4  result: 1 won, 2 lost
//       56        n + 1 poses of 60 bytes: the body's matrix (12 floats, columns 0..3,
//                 rows x, y, z), arm swing and leg swing (2 floats, degrees), the limbs'
//                 swing (4 bytes: 0 none, 1 walk, 2 turn); the first is the start
//                 60(n+1)+56  n action bytes, one per step (bit i: Action i)
//      end - 8     8  checksum: FNV-1a 64 of every byte before it
//
// Version 2 files have no result field (their poses start at 52) and version 1 files no clock
// start either (poses at 48): both hold won runs, and stay valid.
//
// A file that is not exactly this (short, long, another magic or format version, a count
// over the limit or other than the size holds, a wrong checksum, another track, a pose or
// an action out of range) is refused with one reason; nothing is sized by a count before
// the count is checked against the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trial/run_recording.h"

namespace quarn::trial {

constexpr uint32_t kGhostFormatVersion = 3;
constexpr uint32_t kGhostStepRate = 60;  // steps per second: the game's fixed step

// A run as a file holds it.
struct GhostRun {
    std::string gameVersion;  // the build that recorded it
    RunRecord record;
};

// The identity of a track: what its records are bound to.
struct TrackIdentity {
    uint64_t model = 0;  // FNV-1a 64 of the level file's bytes (what version 1 ghosts hold)
    uint64_t whole = 0;  // the same hash carried on over its checkpoint and corridor tables
    // Each table's own hash (FNV-1a 64 of its bytes, of none when it is missing): what tells
    // which of them changed when the whole identity did.
    uint64_t checkpoints = 0;
    uint64_t corridor = 0;
};
bool operator==(const TrackIdentity& a, const TrackIdentity& b);

// The identity of the track whose level file is given; none when that cannot be read (a
// missing table counts as empty).
std::optional<TrackIdentity> trackIdentity(const std::string& levelFile);

// The identity as the best-time file writes it: 16 lower-case hex digits.
std::string identityText(uint64_t identity);

// The file's bytes for a run on the track that has ended: won (its clock start and finish
// set) or lost first (its loss step set), its steps up to that end.
std::string encodeGhost(const RunRecord& record, uint64_t track);
// The run in bytes, or none with the reason in why.
std::optional<GhostRun> decodeGhost(const std::string& bytes, const TrackIdentity& track, std::string* why);

// The reason a ghost of another track is refused with, so a caller can set it aside.
constexpr const char* kOtherTrack = "recorded on another track";

// The step a run's clock started in, as version 1 files are read: the first step that asked
// for a walk, turn or jump (1-based); 0 when none did.
uint32_t firstMoveStep(const std::vector<ActionSet>& actions);

// Where the ghost of a track lives: beside the best time, "ghost_track<N>".
std::string ghostPath(const std::string& bestTimeFile, int track);

// The largest file a ghost can be: the longest record's poses and actions.
std::size_t maxGhostFileBytes();

// Where the last run on a track is kept: beside its ghost, "last_run_track<N>".
std::string lastRunPath(const std::string& bestTimeFile, int track);

// The reason a lost run is refused with where a won one is needed (a ghost to race).
constexpr const char* kNotWon = "a lost run, not a won one";

// The run in the file, or none, with why naming what is wrong (without the path). The file
// is written with its best time, by BestTime::record, or as the last run, by LastRun.
std::optional<GhostRun> readGhostFile(const std::string& path, const TrackIdentity& track, std::string* why);

}  // namespace quarn::trial
