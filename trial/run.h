// One run on one track, from the start to its result, as a state machine: the clock, the gates
// and the corridor, the record-run rule, the splits, the sum of best, the best time, and the
// result with its note. Owned by the Scene, which reports each step's physics facts to it and
// reads back whether anything may move; start-up hands it the player's records.
//
// States, and what leaves each:
//   Ready       no result yet and the clock not started (the hero has not moved).
//               A step that asks to move -> Running. A rock, a fall or the crate lost ->
//               LossMoment. The hero in the finish box -> Won (a win that sets no record).
//   Running     the clock counts every step.
//               A rock, a fall or the crate lost -> LossMoment. The finish box -> Won.
//   LossMoment  lost, and the loss still being shown (the rock flashing, the hero dropping
//               into the lake) for kLossMoment of steps, while the result card waits.
//               Its steps -> Lost once the moment is over. R -> Running (Ready if the clock
//               never started), without the moment's steps counted; after a fall, from
//               where he last stood on the track's top, as from Lost.
//   Lost        lost, the result card shown. R -> Running or Ready: the hero goes on from
//               where he stands, the clock on from where it stood; after a fall, from where
//               he last stood on the track's top, facing along the track.
//   Won         the win, the result card shown; a rock touched while the hero settles on the
//               crate loses the record run but leaves the win shown (a win outranks a loss).
//               R -> Running or Ready, the clock on from the win: a second win is slower and
//               never a new best.
// In every state: ENTER (a new run) -> Ready, with the result, the pause and the clock cleared
// and the record run started again. P lays the pause over the state: while paused the world,
// the clock and every object stand still (no step is taken); P again goes back to the same
// state, and ENTER to Ready. N (the next track) and TAB (the track list) act only while a card
// is up, that is, in LossMoment, Lost, Won or paused; they end this Run (the Scene is built anew
// for the new track).
//
// Record run or practice, beside the state: every run starts as a record run. It becomes
// practice, for the rest of the run, when it is lost (a rock, a fall, the crate; also when R
// clears the result at once, so that R cannot undo a loss), or when the hero leaves the
// corridor, where a short cut would beat every honest time. On a track whose gates or
// corridor are missing (a damaged table) no run is a record run: each is practice from its
// start. Only a record run that passed every gate and ends in the finish is weighed against
// the best; practice still wins, and its result's note says why it set no record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "trial/best_time.h"
#include "trial/checkpoints.h"
#include "trial/corridor.h"
#include "trial/medal.h"
#include "trial/record_run.h"
#include "trial/run_clock.h"
#include "trial/run_recording.h"
#include "trial/run_splits.h"
#include "trial/segment_bests.h"
#include "trial/tracks.h"

namespace quarn::trial {

// A loss is shown before the card covers it: the rock that was hit flashes, or the hero is
// seen dropping into the lake, for this long of game time, while the camera holds still.
constexpr float kLossMoment = 1.2f;  // seconds

// A record run's corridor may reach well beyond the track's flat snow (a broad slope by the
// lake): within this of its edge, and off the flat snow, the overlay warns and shows the way
// back. Two metres are about a fifth of a second of walking: seen a few frames before the
// run becomes practice even at a few frames a second.
constexpr float kCorridorWarning = 2.0f;  // metres

// The hero is put back after a fall only where his whole foot stood on the flat snow: his
// centre this far inside its edge, the capsule's radius. Put back at the very edge, half
// over the shoulder, a small turn would take him off again.
constexpr float kFootingInset = 1.0f;  // metres

// Where the hero is put back on the track after a fall: where he last stood on its flat
// snow, facing along it.
struct TrackSpot {
    glm::vec3 position{0.0f};  // the capsule's centre, world metres
    glm::vec3 facing{0.0f, 0.0f, -1.0f};  // unit, horizontal
};

enum class RunState { Ready, Running, LossMoment, Lost, Won };

// What the overlay draws of the run, in one plain value.
struct RunSnapshot {
    bool gameWon = false;
    bool gameOver = false;  // the loss card: lost, and the moment of the loss over
    bool paused = false;    // the pause card takes the result card's place
    uint32_t runSteps = 0;  // the run's clock, game steps
    bool hasBest = false;   // bestSteps holds a record: under the timer, and on the card
    bool newBest = false;   // this run's win set bestSteps: the result card says so
    bool bestNotSaved = false;  // and its write failed: the card's "New best!" says so
    uint32_t bestSteps = 0; // game steps
    std::string note;       // a line on the result card saying why; empty for none
    // The run can set no record any more: the timer is greyed and says so, with why under it.
    bool practice = false;
    std::string practiceNote;
    // A record run within kCorridorWarning of its corridor's edge, off the track: the way
    // (x, z, unit) to the track's nearest point, for the warning; none: no warning.
    std::optional<glm::vec2> wayBack;
    std::string track;      // the track played, under the timer ("Track 2: ..."); empty: none
    // The last gate's difference to the best run's split there, steps (negative: ahead),
    // under the timer in the best's place while it is shown; none: nothing shown.
    std::optional<int32_t> split;
    // A record run's win: the card compares it with the best before it (previousBest steps,
    // 0 for none), names the medal its best earns and gives the sum of best.
    bool recordWin = false;
    uint32_t previousBest = 0;
    // Each gate's difference to the best before (none where it had no split there).
    std::vector<std::optional<int32_t>> splitDifferences;
    std::string medal;      // "Gold"; empty: no medal
    bool newMedal = false;  // the medal is better than the one the best before it had
    std::optional<uint32_t> sumOfBest;  // steps
    std::string targets;    // the track's target times, on the pause card; empty: none
    // A record run's win among the five fastest: its place there (1..5); 0: not among them.
    uint32_t place = 0;
};

class Run {
public:
    // How a step ended the run, for what the player hears of it.
    enum class Loss { None, Rock, Fall, Crate };
    struct StepEnd {
        Loss loss = Loss::None;  // the run was lost in this step, and how
        bool won = false;        // the run was won in this step
        bool newBest = false;    // and the win is the new best: its ghost is kept
    };

    // A run on no track: no name, no medals (tests, and a level built from a bare file).
    Run() = default;
    explicit Run(const Track& track) : played(track) {}
    // gameOver and gameWon, where the game's other parts read them, follow every transition.
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The Scene's two flags that show the result: set after every transition from here on.
    void mirrorResultInto(bool* gameOver, bool* gameWon);

    // The level's tables: where the gates stand and where a record run keeps to.
    void setCheckpoints(Checkpoints table);
    void setCorridor(Corridor table);
    // Whether a lake lies below the ridge: a fall's note names where the hero fell.
    void setLake(bool hasLake);
    // The player's records on this track (start-up reads them from the data folder).
    void useRecords(BestTime record, SegmentBests sums);
    // Takes in how the record writer's writes went (trial/record_writer.h), once a step and
    // while paused too: a write that failed is said on the card, and a win another copy of
    // the game had beaten on disk is no new best after all (its note says so). True when
    // that win's new best was just taken back: its ghost is not the best run.
    bool takeWriteOutcomes();

    // Events of one step, in the order the step reports them.
    // A step begins: how the run stood before it is kept, to hear how the step ends it.
    void beginStep();
    // R, held in this step: the result clears and the hero goes on from where he stands. After
    // a fall, where he must be put back instead: his last spot on the track's top, facing
    // along the track (none when he has stood on none since the run began).
    std::optional<TrackSpot> pressRetry();
    // The hero's capsule touched a rock: lost. True for the first rock of the step.
    bool touchRock();
    // The hero moved from `from` to `to` in the step; asked to move: a key or a stick asked.
    // The first move starts the clock; the gates passed and the corridor left are seen here.
    void move(bool askedToMove, const glm::vec3& from, const glm::vec3& to);
    // After the move the hero's feet are on the ground, facing `facing`: on the track's flat
    // snow, that is the spot R after a fall brings him back to. Without a corridor the track's
    // way is not known: any ground counts, with his own facing.
    void standOnGround(const glm::vec3& hero, const glm::vec3& facing);
    // The hero fell below the fall line.
    void fall();
    // The crate fell below the fall line: it can never be reached.
    void loseCrate();
    // The hero stands in the finish box over the crate.
    void reachFinish();
    // The step is over: a new loss starts its moment, the moment of an old one goes on, the
    // note says why, and a win is judged (a record run's against the best, with `recording`
    // the won run's ghost to keep).
    StepEnd endStep(const RunRecord* recording);

    // Keys between steps.
    // ENTER (or a pad's Start): a new run from the start.
    void pressNewRun();
    // P: pause, or go on from the pause.
    void pressPause();
    // A replay's start: it keeps no record (an empty best and sum of best, nothing written).
    void startReplay();

    // Pictures staged by the fixed-view tool, shown as if the run had come there.
    // A loss with this note, its card shown at once.
    void stageLoss(const std::string& why);
    // A record run's win at `finish` steps through gates passed at `gateSteps`.
    void stageRecordWin(uint32_t finish, const std::vector<uint32_t>& gateSteps);

    RunState state() const;
    // The world takes a step: not while paused.
    bool stepping() const { return !pause; }
    // A result stands (lost, won or both): nothing but the world's bodies moves.
    bool over() const { return lost || wonRun; }
    bool gameOver() const { return lost; }
    bool gameWon() const { return wonRun; }
    bool paused() const { return pause; }
    // A card is up (a result, even in the moment of a loss, or the pause): N and TAB act.
    bool cardShown() const { return lost || wonRun || pause; }
    // Within the moment of a loss: the result card waits until it is over.
    bool showingLoss() const { return lost && age >= 0.0f && age < kLossMoment; }
    // Seconds of game since the run was lost; negative: it was not, or R cleared it.
    float lossAge() const { return age; }
    // Whether the run can still set a record: a record run, on a track with its gates and its
    // corridor.
    bool isRecord() const { return recordRun.isRecord() && trackReason() == nullptr; }
    bool newBest() const { return beaten; }
    bool recordWin() const { return weighed; }
    uint32_t previousBest() const { return before; }  // steps; 0 for none
    const std::string& note() const { return resultNote; }

    const RunClock& clock() const { return runClock; }
    const Checkpoints& checkpoints() const { return gates; }
    const Corridor& corridor() const { return way; }
    const RecordRun& record() const { return recordRun; }
    const RunSplits& splits() const { return runSplits; }
    const SegmentBests& segmentBests() const { return segments; }
    const BestTime& bestTime() const { return best; }

    // What the overlay shows now.
    RunSnapshot snapshot() const;

    // A run made practice from its start, as a lost one is (tests of practice runs).
    void makePractice() { recordRun.lose(); }

private:
    // Clears the result: the one block R and ENTER share.
    void clearResult();
    // Why no run on this track can set a record (a table it lacks); null when none.
    const char* trackReason() const;
    // Why this run sets no record: the track's reason first, then the run's own; empty: none.
    std::string practiceReason() const;
    void judgeWin(const RunRecord* recording, StepEnd* end);
    void publish();

    std::optional<Track> played;
    RunClock runClock;
    Checkpoints gates;
    Corridor way;
    RecordRun recordRun;
    BestTime best;
    RunSplits runSplits;
    SegmentBests segments;

    bool lost = false;
    bool wonRun = false;
    bool pause = false;
    bool lake = true;        // a fall ends in the lake, not off the ridge into nothing
    bool crateLost = false;  // the loss was the crate's: no note is added for a fall
    Loss lostBy = Loss::None;  // how the result standing now was lost
    std::optional<TrackSpot> footing;  // where the hero last stood on the track's top
    std::optional<glm::vec3> heroAt;  // where the last move left the hero; none since ENTER
    bool beaten = false;     // this run's win beat the best before it
    bool weighed = false;    // this run's win was a record run's, weighed against the best
    uint32_t before = 0;     // steps: the best before that win; 0 for none
    uint32_t fivePlace = 0;  // that win's place among the best five; 0: not among them
    float age = -1.0f;
    std::string resultNote;

    // The step being taken.
    bool lostBefore = false;
    bool wonBefore = false;
    bool rockThisStep = false;

    bool* shownOver = nullptr;
    bool* shownWon = nullptr;
};

}  // namespace quarn::trial
