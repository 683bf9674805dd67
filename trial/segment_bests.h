// The sum of best: for one track, the fastest time any record run (won or not) took over each
// stretch between successive gates (the start to the first gate, ..., the last gate to the
// crate), kept across launches beside the best time. Their sum is the best run possible from
// the player's own segments. Held by the Scene; the track list reads it too.
//
// The file ("best_time.segments", "best_time_track2.segments") holds the track's identity and
// one line of steps per segment, 0 for one no record run has finished yet (read as the best
// time is: either case of hex, CRLF line ends and a missing final newline are accepted):
//   segments 0123456789abcdef
//   612 728 870 0
// It is replaced whole under the data folder's lock (trial/record_file.h), merged with what
// another copy of the game wrote meanwhile, the faster of each segment kept. A file that says
// anything else, or has another number of segments, is damaged: one line, and the track starts
// afresh (the next segment run replaces it). One of another version of the track is set aside.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarn::trial {

class RecordWriter;

// The segments as a write left them on disk (merged with another copy's), posted by the record
// writer's thread for the game's to take in; none for a write that failed.
struct SegmentsInbox {
    std::mutex guard;
    std::vector<std::vector<uint32_t>> posted;
};

class SegmentBests {
public:
    // No file: kept for this launch only, for a track of that many segments.
    explicit SegmentBests(size_t segments = 0);
    // The file at path for the track with that identity and number of segments (its gates
    // and one). A missing file is no segment yet, silently; an unreadable or damaged one the
    // same with one line on standard error; with setAside one of another identity is moved out
    // of the way (never deleted), said in one line.
    SegmentBests(std::string path, uint64_t track, size_t segments, bool setAside);

    // A record run ran the segment in steps. True when that beats its best so far, which is
    // then written at once; a failure to write is one line, and the best is kept in memory.
    // With a record writer (writeWith) the write is queued and offer() returns at once;
    // takeOutcomes() later takes in the faster segments another copy wrote meanwhile.
    bool offer(size_t segment, uint32_t steps);

    // The writer that does this file's writes off the game's thread; null: written at once.
    void writeWith(RecordWriter* writer) { queue = writer; }
    // Takes in what the writes the writer has finished since the last call found on disk.
    void takeOutcomes();

    // Each segment's best steps, 0 for none yet.
    const std::vector<uint32_t>& bests() const { return best; }
    // The sum of the bests: none until every segment has one.
    std::optional<uint32_t> sum() const;
    const std::string& path() const { return file; }

private:
    std::optional<std::vector<uint32_t>> parse(const std::string& text) const;
    std::string format(const std::vector<uint32_t>& steps) const;
    // The faster of each segment, here and in `other`.
    void merge(const std::vector<uint32_t>& other);

    std::string file;
    std::optional<uint64_t> track;
    std::vector<uint32_t> best;
    RecordWriter* queue = nullptr;
    std::shared_ptr<SegmentsInbox> inbox;
};

// The track a segments file's text was run on: the identity its first line names (upper- or
// lower-case hex, the line ended by "\n" or "\r\n"); none when that line is not there.
std::optional<uint64_t> segmentsIdentity(const std::string& text);

// The segments' file kept beside a best-time file.
std::string segmentsPath(const std::string& bestTimeFile);

}  // namespace quarn::trial
