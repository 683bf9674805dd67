/*
 * Cuts a run down to its first result, keeps it in memory and, when a path is set, writes it in
 * ghost format through replaceRecord; startRun arms it again.
 */
#include "trial/last_run.h"

#include <cstdio>
#include <utility>

#include "trial/ghost_file.h"
#include "trial/record_file.h"

namespace quarn::trial {

LastRun::LastRun(std::string path, uint64_t identity) : file(std::move(path)), track(identity) {}

void LastRun::keep(const RunRecord& recording) {
    const uint32_t end = recording.endStep();
    // Skips a replay, a second result of the same run, a run with no result yet, or a recording
    // shorter than its end step.
    if (!keeping || keptThisRun || end == 0 || recording.stepCount() < end) {
        return;
    }
    keptThisRun = true;
    // The run as far as its result: what a replay of it plays to.
    RunRecord run = recording;
    run.actions.resize(end);
    // One more pose than actions: the start pose plus one after each step.
    run.poses.resize(size_t{end} + 1);
    if (run.finishStep > end) {
        run.finishStep = 0;
    }
    if (run.lossStep > end) {
        run.lossStep = 0;
    }
    if (run.clockStartStep > end) {
        run.clockStartStep = 0;
    }
    last = std::move(run);
    if (file.empty()) {
        return;
    }
    const std::string bytes = encodeGhost(*last, track);
    std::string why;
    if (!replaceRecord(file, [&](const std::optional<std::string>&) { return std::optional<std::string>(bytes); },
                       &why)) {
        std::fprintf(stderr, "Last run: cannot write %s; it is kept until the game ends\n", why.c_str());
        std::fflush(stderr);
    }
}

}  // namespace quarn::trial
