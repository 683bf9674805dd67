/*
 * Builds a RunRecord one game step at a time: start() resets it to the opening pose, recordStep()
 * appends each step's action and pose until the first win or the size cap, and markLoss() stamps
 * the first loss. Skipped steps and steps after the win still count in steps.
 */
#include "trial/run_recording.h"

#include <cstring>

namespace quarn::trial {

void RunRecording::start(const HeroPose& hero) {
    record = RunRecord();
    record.poses.push_back(hero);
    steps = 0;
    full = false;
}

void RunRecording::recordStep(ActionSet acted, const HeroPose& hero, bool won, bool clockRunning) {
    ++steps;
    if (complete() || full) {
        return;
    }
    // A still step of a long wait: the world is at rest and the record would only repeat.
    const bool still = acted == 0 && !clockRunning && !won && record.stepCount() >= kKeptWaitSteps &&
                       std::memcmp(&hero, &record.poses.back(), sizeof(HeroPose)) == 0;
    if (still) {
        return;
    }
    if (record.stepCount() >= kMaxRecordedSteps) {
        full = true;
        return;
    }
    record.actions.push_back(acted);
    record.poses.push_back(hero);
    if (clockRunning && record.clockStartStep == 0) {
        record.clockStartStep = record.stepCount();
    }
    if (won) {
        record.finishStep = record.stepCount();
    }
}

void RunRecording::markLoss() {
    // A loss is kept only while no step has been skipped, because steps must then equal the
    // record's own step number.
    if (record.lossStep == 0 && !complete() && !full && record.stepCount() == steps) {
        record.lossStep = steps;
    }
}

}  // namespace quarn::trial
