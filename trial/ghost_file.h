// The ghost file: the best run on one track, kept beside the best time. One writer and one
// reader, here. The Ghost reads and writes it; a replay reads it.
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
//       44     4  finish step: the step that won, 1..n
//       48        n + 1 poses of 60 bytes: the body's matrix (12 floats, columns 0..3,
//                 rows x, y, z), arm swing and leg swing (2 floats, degrees), the limbs'
//                 swing (4 bytes: 0 none, 1 walk, 2 turn); the first is the start
//                 60(n+1)+48  n action bytes, one per step (bit i: Action i)
//      end - 8     8  checksum: FNV-1a 64 of every byte before it
//
// A file that is not exactly this (short, long, another magic or format version, a count
// over the limit or other than the size holds, a wrong checksum, another track, a pose or
// an action out of range) is refused with one reason; nothing is sized by a count before
// the count is checked against the file's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "trial/run_recording.h"

namespace quarn::trial {

constexpr uint32_t kGhostFormatVersion = 1;
constexpr uint32_t kGhostStepRate = 60;  // steps per second: the game's fixed step

// A run as a file holds it.
struct GhostRun {
    std::string gameVersion;  // the build that recorded it
    RunRecord record;
};

// The identity of a track: FNV-1a 64 of its file's bytes; none when it cannot be read.
std::optional<uint64_t> trackIdentity(const std::string& trackFile);

// The file's bytes for a won run on the track.
std::string encodeGhost(const RunRecord& record, uint64_t track);
// The run in bytes, or none with the reason in why.
std::optional<GhostRun> decodeGhost(const std::string& bytes, uint64_t track, std::string* why);

// Where the ghost of a track lives: beside the best time, "ghost_track<N>".
std::string ghostPath(const std::string& bestTimeFile, int track);

// Writes the won run's file atomically; false (with one line on standard error) when it
// cannot be written.
bool writeGhostFile(const std::string& path, const RunRecord& record, uint64_t track);
// The run in the file, or none, with why naming what is wrong (without the path).
std::optional<GhostRun> readGhostFile(const std::string& path, uint64_t track, std::string* why);

}  // namespace quarn::trial
