// The best winning time on one track and its ghost, kept across launches in the user's data
// folder, whole, the fastest, and always together, whatever number of copies of the game write
// them. Held by the Scene; a record that cannot be read or written never stops the game.
//
// The best-time file holds the time in seconds with three places and a newline ("24.250\n"),
// then the identity of the track it was set on ("track 0123456789abcdef\n") and, since tracks
// have tables, the hashes of its level file and its two tables ("tables <level> <checkpoints>
// <corridor>\n", each 16 hex digits; a record without them is as good). A file of one
// line comes from before tracks had identities and stands for whatever track is played.
// Anything else in it, or a time below one step of the game, is a damaged record. The time is
// a whole number of the game's steps (trial/run_clock.h): it is read back to the nearest step.
// A third line, written with the track line, holds the best run's splits: the clock's steps
// at each gate it passed, in order ("splits 612 1340 2210\n"). A record without it (every
// record from before splits) is a best with no splits yet; a splits line that is not rising
// whole steps below the time is dropped with one line, and the best stands without splits.
// The five fastest wins are kept beside it (trial/best_five.h), decided with it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "trial/ghost_file.h"
#include "trial/best_five.h"
#include "trial/run_recording.h"

namespace quarn::trial {

class RecordWriter;

// How the write of the last new best went, as the result card tells it.
enum class SaveState {
    None,       // no new best written yet
    Pending,    // queued on the record writer
    Saved,      // on disk
    Failed,     // could not be written (said on standard error); kept until the game ends
    Overtaken,  // another copy of the game had written a time as fast or faster: that one is the best
};

// What a write left, posted by the record writer for the game to take in.
struct BestTimeOutcome {
    uint64_t ticket = 0;  // the write's number, counted by its BestTime
    SaveState state = SaveState::Saved;
    uint32_t steps = 0;              // Overtaken: the best on disk
    std::vector<uint32_t> splits;    // and its splits
};
// Outcomes posted from the writer's thread, taken in on the game's.
struct BestTimeInbox {
    std::mutex guard;
    std::vector<BestTimeOutcome> posted;
};

// The hashes of the files a track's identity is made of, as a best-time file keeps them: what
// says which of them changed since the record was set.
struct TableHashes {
    uint64_t level = 0;
    uint64_t checkpoints = 0;
    uint64_t corridor = 0;
};

// The track a best-time file's text was set on; none for a damaged file or one of the days
// before identities.
struct BestTimeIdentity {
    uint64_t track = 0;
    std::optional<TableHashes> tables;
};
std::optional<BestTimeIdentity> bestTimeIdentity(const std::string& text);

class BestTime {
public:
    // No file: the best is kept for this launch only.
    BestTime() = default;
    // Reads the record at path, bound to no track. A missing record means no best yet,
    // silently; an unreadable or damaged one the same, with one line on standard error; an
    // empty path keeps the best in memory only.
    explicit BestTime(std::string path);
    // The record of the track with that identity, and the file its ghost is written to
    // (empty: none). A record of another identity is no best; with setAside it is moved out of
    // the way under another name (never deleted), said in one line.
    BestTime(std::string path, uint64_t track, std::string ghostFile, bool setAside);
    // The same, and the record names the hashes of the track's files beside its identity.
    BestTime(std::string path, const TrackIdentity& track, std::string ghostFile, bool setAside);

    // A winning time in steps, and the won run whose ghost goes with it (none: no ghost is
    // written). True when it beats the best so far, the record on disk included (another
    // copy may have written a faster one meanwhile, which then becomes the best). The best
    // time and the ghost are then written in one decision under one lock: both or neither. A
    // failure to write says which file and why in one line, and the best is kept in memory.
    // splits: the run's steps at each gate, kept with the time in the same decision.
    // With a record writer (writeWith), the win is decided against what this copy knows (the
    // best it read and its own writes since) and the write is queued: record() returns at
    // once, true for a new best, and takeOutcomes() later says how the write went (a faster
    // time another copy wrote becomes the best then). Without one, it is written at once.
    bool record(uint32_t steps, const RunRecord* run = nullptr, const std::vector<uint32_t>& splits = {});
    // The table of the five fastest wins, offered every win record() is given, in the same
    // decision and under the same lock as a new best (a slower win: under the lock alone).
    void keepBestFive(BestFive table) { five = std::move(table); }
    // The table; null when none is kept.
    const BestFive* bestFive() const { return five ? &*five : nullptr; }

    // The writer that does this record's writes off the game's thread; null: written at once.
    void writeWith(RecordWriter* writer) { queue = writer; }
    // Takes in the outcomes of the writes the writer has finished since the last call.
    void takeOutcomes();
    // How the last new best's write went.
    SaveState saveState() const { return saved; }

    bool hasBest() const { return known; }
    uint32_t bestSteps() const { return steps; }  // meaningful only with hasBest()
    double best() const;                            // seconds, steps / 60
    // The best run's steps at each gate; empty when the best has none (or there is no best).
    const std::vector<uint32_t>& bestSplits() const { return splits; }
    const std::string& path() const { return file; }
    const std::string& ghostPath() const { return ghost; }

private:
    void load(bool setAside);
    // A win that is no new best, offered to the table alone.
    void offerToFive(uint32_t steps);
    void apply(const BestTimeOutcome& outcome);

    std::string file;
    std::string ghost;
    std::optional<uint64_t> track;
    std::optional<TableHashes> tables;
    bool known = false;
    uint32_t steps = 0;
    std::vector<uint32_t> splits;
    std::optional<BestFive> five;
    RecordWriter* queue = nullptr;
    std::shared_ptr<BestTimeInbox> inbox;
    uint64_t tickets = 0;  // writes made so far; the last one's outcome is saved
    SaveState saved = SaveState::None;
};

// Where the record lives: $XDG_DATA_HOME/quarn/best_time, or ~/.local/share/quarn/best_time
// when XDG_DATA_HOME is unset or not an absolute path; empty when HOME is unset or not an
// absolute path either.
std::string bestTimePath();
// The record of one track: track 1's is the file above (the one record of the days of one
// track), another's has the track's number after it ("best_time_track2").
std::string bestTimePath(int track);

}  // namespace quarn::trial
