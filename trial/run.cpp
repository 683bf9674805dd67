#include "trial/run.h"

#include <utility>

namespace quarn::trial {

void Run::mirrorResultInto(bool* gameOver, bool* gameWon) {
    shownOver = gameOver;
    shownWon = gameWon;
    publish();
}

void Run::setCheckpoints(Checkpoints table) {
    gates = std::move(table);
}

void Run::setCorridor(Corridor table) {
    way = std::move(table);
}

void Run::setLake(bool hasLake) {
    lake = hasLake;
}

void Run::useRecords(BestTime record, SegmentBests sums) {
    best = std::move(record);
    segments = std::move(sums);
}

bool Run::takeWriteOutcomes() {
    best.takeOutcomes();
    segments.takeOutcomes();
    if (!beaten || best.saveState() != SaveState::Overtaken) {
        return false;
    }
    // The card said "New best!" from what this copy knew; the disk held a time as fast.
    beaten = false;
    resultNote = "Not a new best: another copy of the game set " + tenthsText(best.bestSteps()) + " s";
    return true;
}

void Run::beginStep() {
    lostBefore = lost;
    wonBefore = wonRun;
    rockThisStep = false;
}

void Run::clearResult() {
    lost = false;
    wonRun = false;
    crateLost = false;
    lostBy = Loss::None;
    beaten = false;
    weighed = false;
    before = 0;
    fivePlace = 0;
    age = -1.0f;
    resultNote.clear();
}

std::optional<TrackSpot> Run::pressRetry() {
    // A fall left the hero in the lake, where he would be lost again at once: he goes on
    // from the track instead. After a rock he stands where he stopped; the crate in the lake
    // cannot be reached from anywhere.
    const bool fell = lost && lostBy == Loss::Fall;
    clearResult();
    publish();
    return fell ? footing : std::nullopt;
}

const char* Run::trackReason() const {
    if (!gates.hasTable()) {
        return "Not a record: the track has no checkpoints";
    }
    if (!way.hasTable()) {
        return "Not a record: the track has no corridor";
    }
    return nullptr;
}

std::string Run::practiceReason() const {
    const char* track = trackReason();
    return track != nullptr ? std::string(track) : recordRun.reason();
}

bool Run::touchRock() {
    const bool first = !rockThisStep;
    rockThisStep = true;
    lost = true;
    lostBy = Loss::Rock;
    publish();
    return first;
}

void Run::move(bool askedToMove, const glm::vec3& from, const glm::vec3& to) {
    runClock.step(askedToMove);
    const size_t gatesBefore = gates.passed();
    gates.step(from, to);
    recordRun.step(way, to);
    heroAt = to;
    runSplits.step();
    // A record run's gate: its split against the best's, and the segment it closes.
    if (gates.passed() > gatesBefore && isRecord()) {
        const size_t segment = runSplits.times().size();
        segments.offer(segment, runSplits.pass(runClock.steps(), best.bestSplits()));
    }
}

void Run::standOnGround(const glm::vec3& hero, const glm::vec3& facing) {
    if (!way.hasTable()) {
        footing = TrackSpot{hero, facing};
        return;
    }
    // The flat snow only: on the shoulder beyond it the next step may be down the wall.
    const CorridorPoint on = way.nearest(hero);
    if (on.distance <= way.data().halfWidth - kFootingInset && on.along != glm::vec2(0.0f)) {
        footing = TrackSpot{hero, glm::vec3(on.along.x, 0.0f, on.along.y)};
    }
}

void Run::fall() {
    lost = true;
    if (lostBy == Loss::None) {
        lostBy = Loss::Fall;
    }
    publish();
}

void Run::loseCrate() {
    // A crate in the lake can never be reached: the run is lost at once, and said why.
    lost = true;
    crateLost = true;
    if (lostBy == Loss::None) {
        lostBy = Loss::Crate;
    }
    resultNote = "The crate fell into the lake";
    publish();
}

void Run::reachFinish() {
    wonRun = true;
    publish();
}

Run::StepEnd Run::endStep(const RunRecord* recording) {
    StepEnd end;
    // A rock touched loses the record run even when R, held, clears the result at once.
    if (rockThisStep || (lost && !lostBefore)) {
        recordRun.lose();
    }
    if (lost && lostBefore && age >= 0.0f) {
        age += static_cast<float>(kStepTime);
    }
    if (lost && !lostBefore) {
        age = 0.0f;
        // Only a rock or a fall ends a run; off the ridge there is only the lake below.
        end.loss = rockThisStep ? Loss::Rock : (crateLost ? Loss::Crate : Loss::Fall);
    }
    // R clears the reason with the result; a run lost again in the same step (R tapped
    // against the rock still touched) says why again, though it is not heard again.
    if (lost && resultNote.empty()) {
        if (rockThisStep) {
            resultNote = "You touched a rock";
        } else if (!crateLost) {
            resultNote = lake ? "You fell into the lake" : "You fell off the ridge";
        }
    }
    if (wonRun && !wonBefore) {
        end.won = true;
        judgeWin(recording, &end);
    }
    publish();
    return end;
}

void Run::judgeWin(const RunRecord* recording, StepEnd* end) {
    // Only a record run along the whole track is a record, and only one the player ran (a
    // hero put here before any move was not). A won run's clock stood still from the win:
    // a win after R is slower, and never a new best.
    weighed = false;
    if (!isRecord()) {
        resultNote = practiceReason();
    } else if (!gates.allPassed()) {
        resultNote = "Not a record: the track was left";
    } else if (runClock.started() && !lost) {
        weighed = true;
        before = best.hasBest() ? best.bestSteps() : 0;
        segments.offer(runSplits.times().size(), runSplits.finish(runClock.steps()));
        beaten = best.record(runClock.steps(), recording, runSplits.times());
        end->newBest = beaten;
        fivePlace = best.bestFive() != nullptr ? best.bestFive()->place() : 0;
    }
}

void Run::pressNewRun() {
    clearResult();
    pause = false;
    runClock.reset();
    gates.reset();
    recordRun.start();
    runSplits.reset();
    footing.reset();
    heroAt.reset();
    publish();
}

void Run::pressPause() {
    pause = !pause;
}

void Run::startReplay() {
    best = BestTime();
    segments = SegmentBests(gates.table().size() + 1);
}

void Run::stageLoss(const std::string& why) {
    lost = true;
    resultNote = why;
    publish();
}

void Run::stageRecordWin(uint32_t finish, const std::vector<uint32_t>& gateSteps) {
    const std::vector<uint32_t> bestSplits = best.bestSplits();
    for (uint32_t i = 0; i < finish; ++i) {
        runClock.step(true);
    }
    for (size_t gate = 0; gate < gateSteps.size(); ++gate) {
        segments.offer(gate, runSplits.pass(gateSteps[gate], bestSplits));
    }
    segments.offer(gateSteps.size(), runSplits.finish(finish));
    weighed = true;
    before = best.bestSteps();
    beaten = best.record(finish, nullptr, gateSteps);
    wonRun = true;
    publish();
}

RunState Run::state() const {
    if (wonRun) {
        return RunState::Won;
    }
    if (lost) {
        return showingLoss() ? RunState::LossMoment : RunState::Lost;
    }
    return runClock.started() ? RunState::Running : RunState::Ready;
}

RunSnapshot Run::snapshot() const {
    RunSnapshot shown;
    shown.gameWon = wonRun;
    // The moment of a loss is seen before the card covers it.
    shown.gameOver = lost && !showingLoss();
    shown.paused = pause;
    shown.runSteps = runClock.steps();
    shown.newBest = beaten;
    shown.bestNotSaved = beaten && best.saveState() == SaveState::Failed;
    shown.hasBest = best.hasBest();
    shown.bestSteps = best.bestSteps();
    shown.note = resultNote;
    shown.practice = !isRecord();
    shown.practiceNote = practiceReason();
    // The warning comes only while the run can still be lost to the corridor.
    if (isRecord() && !over() && heroAt) {
        const CorridorPoint on = way.nearest(*heroAt);
        const CorridorTable& table = way.data();
        const float edge = table.halfWidth + table.margin;
        if (on.distance > table.halfWidth && on.distance > edge - kCorridorWarning && on.distance > 0.0f) {
            shown.wayBack = (on.point - glm::vec2(heroAt->x, heroAt->z)) / on.distance;
        }
    }
    shown.split = runSplits.shown();
    shown.splitDifferences = runSplits.differences();
    shown.recordWin = wonRun && weighed;
    shown.previousBest = before;
    shown.sumOfBest = segments.sum();
    shown.place = wonRun && weighed ? fivePlace : 0;
    if (played) {
        shown.track = "Track " + std::to_string(played->number) + ": " + played->name;
        const Medal medal = shown.hasBest ? medalFor(played->medals, shown.bestSteps) : Medal::None;
        shown.medal = medalName(medal);
        shown.newMedal = medal > medalFor(played->medals, before);
        shown.targets = medalTargetsText(played->medals);
    }
    return shown;
}

void Run::publish() {
    if (shownOver != nullptr) {
        *shownOver = lost;
    }
    if (shownWon != nullptr) {
        *shownWon = wonRun;
    }
}

}  // namespace quarn::trial
