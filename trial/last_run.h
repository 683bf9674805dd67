// The last run on one track, won or lost, kept beside its ghost in the ghost file's format so
// that it can be watched again, in this launch or a later one. Owned by the Scene; start-up
// names its file. Written once per run, at its first result, replaced whole; a replay's run
// is not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "trial/run_recording.h"

namespace quarn::trial {

class LastRun {
public:
    // Kept in memory only: no file (tests, and a launch without a data folder).
    LastRun() = default;
    // Written to path (empty: memory only), bound to the track of that identity.
    LastRun(std::string path, uint64_t track);

    // The run has come to its first result: recording is the run so far, its finish or loss
    // step set. The steps up to that result are kept, and written; later results of the same
    // run (a win after R) are not. A write that fails says which file and why in one line.
    void keep(const RunRecord& recording);
    // A new run from the start: its first result is kept again.
    void startRun() { keptThisRun = false; }
    // Nothing more is kept, in memory or on disk: the run in play is a replay.
    void stopKeeping() { keeping = false; }

    // The run last kept in this launch; none before the first result.
    const std::optional<RunRecord>& run() const { return last; }
    const std::string& path() const { return file; }

private:
    std::string file;
    uint64_t track = 0;
    bool keeping = true;
    bool keptThisRun = false;
    std::optional<RunRecord> last;
};

}  // namespace quarn::trial
