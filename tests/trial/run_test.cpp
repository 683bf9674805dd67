// The run's state machine on its own, on a straight track of one gate: every event in every
// state, with the state it leaves and what the player sees and hears of it.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "trial/run.h"

namespace quarn::trial {
namespace {

// The track runs from z = 10 to z = -100 along x = 0; its one gate stands at z = -5.
const glm::vec3 kStart(0.0f, 0.0f, 0.0f);
const glm::vec3 kBeforeGate(0.0f, 0.0f, -4.0f);
const glm::vec3 kPastGate(0.0f, 0.0f, -6.0f);
const glm::vec3 kFurtherOn(0.0f, 0.0f, -7.0f);
const glm::vec3 kOffTheTrack(20.0f, 0.0f, -7.0f);

// What one step of the game reports, in the order the Scene reports it: R first; while a
// result stands only the world steps, and the only fact that can still come is a rock the
// settling hero touches; else the hero's move, then a fall, the crate lost or the finish.
struct StepFacts {
    bool retry = false;
    bool rock = false;
    bool asked = false;  // a key asked to move
    glm::vec3 from = kPastGate;
    glm::vec3 to = kPastGate;
    bool fall = false;
    bool crate = false;
    bool finish = false;
};

// A step that asks the hero from `from` to `to`.
StepFacts moving(const glm::vec3& from, const glm::vec3& to) {
    StepFacts facts;
    facts.asked = true;
    facts.from = from;
    facts.to = to;
    return facts;
}

// The same step with one more fact.
StepFacts with(StepFacts facts, bool StepFacts::*fact) {
    facts.*fact = true;
    return facts;
}

// A run on the straight track, its result mirrored as the Scene mirrors it.
struct TrackRun {
    TrackRun() {
        CheckpointGate gate;
        gate.centre = glm::vec3(0.0f, 0.0f, -5.0f);
        gate.halfWidth = 3.0f;
        gate.bottom = -1.0f;
        gate.top = 5.0f;
        run.setCheckpoints(Checkpoints({gate}));
        CorridorTable way;
        way.centreline = {glm::vec2(0.0f, 10.0f), glm::vec2(0.0f, -100.0f)};
        way.halfWidth = 3.0f;
        way.margin = 1.0f;
        run.setCorridor(Corridor(way));
        run.useRecords(BestTime(), SegmentBests(2));
        run.mirrorResultInto(&gameOver, &gameWon);
        run.pressNewRun();
    }

    // One step as the game takes it; what the step ended, for the sounds.
    trial::Run::StepEnd step(const StepFacts& facts) {
        if (!run.stepping()) {
            return {};
        }
        run.beginStep();
        if (facts.retry) {
            run.pressRetry();
        }
        if (run.over()) {
            if (facts.rock) {
                run.touchRock();
            }
            return run.endStep(nullptr);
        }
        if (facts.rock) {
            run.touchRock();
        }
        run.move(facts.asked, facts.from, facts.to);
        if (facts.fall) {
            run.fall();
        } else if (facts.crate) {
            run.loseCrate();
        } else if (facts.finish) {
            run.reachFinish();
        }
        return run.endStep(nullptr);
    }
    // Steps standing still until the moment of a loss is over.
    void waitOutTheLoss() {
        for (int i = 0; i < 200 && run.showingLoss(); ++i) {
            step({});
        }
    }

    trial::Run run;
    bool gameOver = false;
    bool gameWon = false;
};

class RunStatesTest : public testing::Test, public TrackRun {};

enum class From { Ready, Running, LossMoment, Lost, Won, Paused };

const char* fromName(From from) {
    const char* const names[] = {"Ready", "Running", "LossMoment", "Lost", "Won", "Paused"};
    return names[static_cast<int>(from)];
}

// What is seen and heard after an event.
struct Outcome {
    RunState state;
    bool paused;
    bool record;        // still a record run
    const char* note;   // the result card's line
    trial::Run::Loss heard;    // the loss the step made heard
    bool wonHeard;      // the win the step made heard
    bool card;          // a card is up: N and TAB act
};

struct EventCase {
    From from;
    const char* event;
    Outcome expected;
};

TEST(RunStates, EveryEventInEveryState) {
    using L = trial::Run::Loss;
    using S = RunState;
    const char* fellNote = "You fell into the lake";
    const char* crateNote = "The crate fell into the lake";
    // The events, each as the game delivers it.
    const std::vector<std::pair<const char*, std::function<trial::Run::StepEnd(TrackRun&)>>> events = {
        {"R", [](TrackRun& t) { return t.step(with({}, &StepFacts::retry)); }},
        {"ENTER", [](TrackRun& t) { t.run.pressNewRun(); return trial::Run::StepEnd{}; }},
        {"P", [](TrackRun& t) { t.run.pressPause(); return trial::Run::StepEnd{}; }},
        // N and TAB change nothing in the run: whether they act is the card's column.
        {"N", [](TrackRun&) { return trial::Run::StepEnd{}; }},
        {"rock", [](TrackRun& t) { return t.step(with({}, &StepFacts::rock)); }},
        {"fall", [](TrackRun& t) { return t.step(with({}, &StepFacts::fall)); }},
        {"crate lost", [](TrackRun& t) { return t.step(with({}, &StepFacts::crate)); }},
        {"finish", [](TrackRun& t) { return t.step(with({}, &StepFacts::finish)); }},
        {"off the corridor",
         [](TrackRun& t) { return t.step(moving(kPastGate, kOffTheTrack)); }},
        {"a move", [](TrackRun& t) { return t.step(moving(kPastGate, kFurtherOn)); }},
    };
    const EventCase cases[] = {
        // Ready: nothing has happened yet.
        {From::Ready, "R", {S::Ready, false, true, "", L::None, false, false}},
        {From::Ready, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::Ready, "P", {S::Ready, true, true, "", L::None, false, true}},
        {From::Ready, "N", {S::Ready, false, true, "", L::None, false, false}},
        {From::Ready, "rock", {S::LossMoment, false, false, "You touched a rock", L::Rock, false, true}},
        {From::Ready, "fall", {S::LossMoment, false, false, fellNote, L::Fall, false, true}},
        {From::Ready, "crate lost", {S::LossMoment, false, false, crateNote, L::Crate, false, true}},
        // A hero put in the finish before any move wins, but not through the gate.
        {From::Ready, "finish", {S::Won, false, true, "Not a record: the track was left", L::None, true, true}},
        {From::Ready, "off the corridor", {S::Running, false, false, "", L::None, false, false}},
        {From::Ready, "a move", {S::Running, false, true, "", L::None, false, false}},
        // Running, through the gate.
        {From::Running, "R", {S::Running, false, true, "", L::None, false, false}},
        {From::Running, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::Running, "P", {S::Running, true, true, "", L::None, false, true}},
        {From::Running, "N", {S::Running, false, true, "", L::None, false, false}},
        {From::Running, "rock", {S::LossMoment, false, false, "You touched a rock", L::Rock, false, true}},
        {From::Running, "fall", {S::LossMoment, false, false, fellNote, L::Fall, false, true}},
        {From::Running, "crate lost", {S::LossMoment, false, false, crateNote, L::Crate, false, true}},
        {From::Running, "finish", {S::Won, false, true, "", L::None, true, true}},
        {From::Running, "off the corridor", {S::Running, false, false, "", L::None, false, false}},
        {From::Running, "a move", {S::Running, false, true, "", L::None, false, false}},
        // The moment of a fall: the card waits, but N already acts.
        {From::LossMoment, "R", {S::Running, false, false, "", L::None, false, false}},
        {From::LossMoment, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::LossMoment, "P", {S::LossMoment, true, false, fellNote, L::None, false, true}},
        {From::LossMoment, "N", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "rock", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "fall", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "crate lost", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "finish", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "off the corridor", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        {From::LossMoment, "a move", {S::LossMoment, false, false, fellNote, L::None, false, true}},
        // Lost, the card up.
        {From::Lost, "R", {S::Running, false, false, "", L::None, false, false}},
        {From::Lost, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::Lost, "P", {S::Lost, true, false, fellNote, L::None, false, true}},
        {From::Lost, "N", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "rock", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "fall", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "crate lost", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "finish", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "off the corridor", {S::Lost, false, false, fellNote, L::None, false, true}},
        {From::Lost, "a move", {S::Lost, false, false, fellNote, L::None, false, true}},
        // Won, a record run's new best.
        {From::Won, "R", {S::Running, false, true, "", L::None, false, false}},
        {From::Won, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::Won, "P", {S::Won, true, true, "", L::None, false, true}},
        {From::Won, "N", {S::Won, false, true, "", L::None, false, true}},
        // The settling hero touches a rock: heard, and the record lost, but the win stands.
        {From::Won, "rock", {S::Won, false, false, "You touched a rock", L::Rock, false, true}},
        {From::Won, "fall", {S::Won, false, true, "", L::None, false, true}},
        {From::Won, "crate lost", {S::Won, false, true, "", L::None, false, true}},
        {From::Won, "finish", {S::Won, false, true, "", L::None, false, true}},
        {From::Won, "off the corridor", {S::Won, false, true, "", L::None, false, true}},
        {From::Won, "a move", {S::Won, false, true, "", L::None, false, true}},
        // Paused while running: no step is taken at all.
        {From::Paused, "R", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "ENTER", {S::Ready, false, true, "", L::None, false, false}},
        {From::Paused, "P", {S::Running, false, true, "", L::None, false, false}},
        {From::Paused, "N", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "rock", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "fall", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "crate lost", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "finish", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "off the corridor", {S::Running, true, true, "", L::None, false, true}},
        {From::Paused, "a move", {S::Running, true, true, "", L::None, false, true}},
    };
    for (const EventCase& c : cases) {
        TrackRun t;
        trial::Run& run = t.run;
        if (c.from != From::Ready) {
            t.step(moving(kBeforeGate, kPastGate));
            ASSERT_EQ(run.checkpoints().passed(), 1u);
        }
        if (c.from == From::LossMoment || c.from == From::Lost) {
            t.step(with({}, &StepFacts::fall));
        }
        if (c.from == From::Lost) {
            t.waitOutTheLoss();
        }
        if (c.from == From::Won) {
            t.step(with({}, &StepFacts::finish));
            ASSERT_TRUE(run.newBest());
        }
        if (c.from == From::Paused) {
            run.pressPause();
        }
        const std::string name = std::string(fromName(c.from)) + ", " + c.event;
        std::function<trial::Run::StepEnd(TrackRun&)> event;
        for (const auto& named : events) {
            if (std::string(named.first) == c.event) {
                event = named.second;
            }
        }
        ASSERT_TRUE(event) << name;
        const trial::Run::StepEnd end = event(t);
        const Outcome& e = c.expected;
        EXPECT_EQ(run.state(), e.state) << name;
        EXPECT_EQ(run.paused(), e.paused) << name;
        EXPECT_EQ(run.isRecord(), e.record) << name << ": " << run.record().reason();
        EXPECT_EQ(run.note(), e.note) << name;
        EXPECT_EQ(end.loss, e.heard) << name;
        EXPECT_EQ(end.won, e.wonHeard) << name;
        EXPECT_EQ(run.cardShown(), e.card) << name;
        // The scene's two flags follow every transition, and the snapshot says the same.
        EXPECT_EQ(t.gameOver, run.gameOver()) << name;
        EXPECT_EQ(t.gameWon, run.gameWon()) << name;
        const RunSnapshot shown = run.snapshot();
        EXPECT_EQ(shown.gameWon, run.gameWon()) << name;
        EXPECT_EQ(shown.gameOver, run.gameOver() && !run.showingLoss()) << name;
        EXPECT_EQ(shown.paused, e.paused) << name;
        EXPECT_EQ(shown.practice, !e.record) << name;
        EXPECT_EQ(shown.note, e.note) << name;
    }
}

// The moment of a loss lasts its time in steps, then the card shows; the clock stood still
// from the loss, and goes on after R from where it stood.
TEST_F(RunStatesTest, TheLossMomentEndsAndRGoesOnWithTheClock) {
    step(moving(kBeforeGate, kPastGate));
    step(with({}, &StepFacts::fall));
    const uint32_t atLoss = run.clock().steps();
    int moment = 0;
    while (run.showingLoss() && moment < 200) {
        EXPECT_FALSE(run.snapshot().gameOver) << "the card waits, step " << moment;
        step({});
        ++moment;
    }
    EXPECT_NEAR(moment, kLossMoment * kStepsPerSecond, 1.0);
    EXPECT_EQ(run.state(), RunState::Lost);
    EXPECT_TRUE(run.snapshot().gameOver);
    EXPECT_EQ(run.clock().steps(), atLoss);
    step(with(moving(kPastGate, kFurtherOn), &StepFacts::retry));
    EXPECT_EQ(run.state(), RunState::Running);
    EXPECT_EQ(run.clock().steps(), atLoss + 1);
    EXPECT_LT(run.lossAge(), 0.0f);
}

// R held against a rock still touched: lost again in the same step, said why again, but not
// heard again and with no second moment; ENTER then starts a record run.
TEST_F(RunStatesTest, RHeldAgainstARockLosesAgainQuietly) {
    step(moving(kBeforeGate, kPastGate));
    EXPECT_EQ(step(with({}, &StepFacts::rock)).loss, trial::Run::Loss::Rock);
    const trial::Run::StepEnd again = step(with(with({}, &StepFacts::retry), &StepFacts::rock));
    EXPECT_EQ(again.loss, trial::Run::Loss::None);
    EXPECT_EQ(run.state(), RunState::Lost);
    EXPECT_TRUE(run.snapshot().gameOver) << "no moment the second time";
    EXPECT_EQ(run.note(), "You touched a rock");
    EXPECT_FALSE(run.isRecord());
    EXPECT_EQ(run.record().reason(), "Not a record: the run was lost");
    run.pressNewRun();
    EXPECT_TRUE(run.isRecord());
    EXPECT_EQ(run.clock().steps(), 0u);
    EXPECT_EQ(run.checkpoints().passed(), 0u);
}

// A record win is weighed against the best before it; R clears the whole result, as ENTER
// does, and a second win of the same run is slower: a win, never a new best.
TEST_F(RunStatesTest, ARecordWinIsWeighedAndRClearsItAsEnterDoes) {
    step(moving(kBeforeGate, kPastGate));
    for (int i = 0; i < 30; ++i) {
        step(moving(kPastGate, kFurtherOn));
    }
    ASSERT_TRUE(step(with({}, &StepFacts::finish)).newBest);
    const uint32_t first = run.clock().steps();
    RunSnapshot shown = run.snapshot();
    EXPECT_TRUE(shown.recordWin);
    EXPECT_TRUE(shown.newBest);
    EXPECT_EQ(shown.previousBest, 0u);
    EXPECT_EQ(shown.bestSteps, first);
    ASSERT_TRUE(shown.sumOfBest);
    EXPECT_EQ(*shown.sumOfBest, first);

    // The same run goes on after R: its clock from the win, so the next win is slower.
    step(with({}, &StepFacts::retry));
    shown = run.snapshot();
    EXPECT_FALSE(shown.gameWon);
    EXPECT_FALSE(shown.newBest);
    EXPECT_FALSE(run.recordWin()) << "R clears the weighing with the result";
    EXPECT_EQ(run.previousBest(), 0u);
    step(moving(kPastGate, kFurtherOn));
    const trial::Run::StepEnd second = step(with({}, &StepFacts::finish));
    EXPECT_TRUE(second.won);
    EXPECT_FALSE(second.newBest);
    EXPECT_EQ(run.bestTime().bestSteps(), first);

    // A new run through the gate and faster is weighed against the first.
    run.pressNewRun();
    step(moving(kBeforeGate, kPastGate));
    ASSERT_TRUE(step(with({}, &StepFacts::finish)).newBest);
    shown = run.snapshot();
    EXPECT_TRUE(shown.recordWin);
    EXPECT_EQ(shown.previousBest, first);
    EXPECT_EQ(shown.bestSteps, 2u);
}

// A level without a lake below the ridge says where the hero fell; a level without gates
// keeps no record and says why.
TEST_F(RunStatesTest, NotesNameTheLevel) {
    run.setLake(false);
    step(with({}, &StepFacts::fall));
    EXPECT_EQ(run.note(), "You fell off the ridge");
    run.pressNewRun();
    run.setCheckpoints(Checkpoints());
    step(moving(kBeforeGate, kPastGate));
    step(with({}, &StepFacts::finish));
    EXPECT_EQ(run.note(), "Not a record: the track has no checkpoints");
    EXPECT_FALSE(run.newBest());
}

// A replay keeps no record: the best and the sum of best are emptied for it.
TEST_F(RunStatesTest, AReplaysRunKeepsNoRecordOfTheBestBefore) {
    step(moving(kBeforeGate, kPastGate));
    step(with({}, &StepFacts::finish));
    ASSERT_TRUE(run.bestTime().hasBest());
    run.startReplay();
    EXPECT_FALSE(run.bestTime().hasBest());
    EXPECT_FALSE(run.segmentBests().sum());
}

// R after a fall puts the hero back where he last stood with his whole foot on the flat snow
// (the track's 3 m half-width less the 1 m inset), facing along the track; after a rock or
// the crate, and before he has stood anywhere, R leaves him where he is. ENTER forgets the
// spot with the run.
TEST_F(RunStatesTest, RAfterAFallGivesTheLastSpotOnTheFlatSnowFacingAlongTheTrack) {
    const glm::vec3 facingAcross(1.0f, 0.0f, 0.0f);
    struct FootingCase {
        const char* name;
        std::vector<glm::vec3> stoodAt;  // in order, each after a move
        bool rock;                       // lost to a rock instead of a fall
        bool spot;                       // R gives a spot
        glm::vec3 expected;
    };
    const FootingCase cases[] = {
        {"stood on the middle", {glm::vec3(0.0f, 1.0f, -3.0f)}, false, true, glm::vec3(0.0f, 1.0f, -3.0f)},
        {"the last of two", {glm::vec3(0.0f, 1.0f, -3.0f), glm::vec3(-1.5f, 1.0f, -6.0f)}, false, true,
         glm::vec3(-1.5f, 1.0f, -6.0f)},
        {"at the inset's edge", {glm::vec3(2.0f, 1.0f, -6.0f)}, false, true, glm::vec3(2.0f, 1.0f, -6.0f)},
        // On the flat snow, but half over the shoulder: the spot before it stands.
        {"then near the edge", {glm::vec3(0.5f, 1.0f, -6.0f), glm::vec3(2.5f, 1.0f, -7.0f)}, false, true,
         glm::vec3(0.5f, 1.0f, -6.0f)},
        {"then on the shoulder", {glm::vec3(0.5f, 1.0f, -6.0f), glm::vec3(3.5f, 0.5f, -7.0f)}, false, true,
         glm::vec3(0.5f, 1.0f, -6.0f)},
        {"never on the flat snow", {glm::vec3(3.5f, 0.5f, -7.0f)}, false, false, glm::vec3(0.0f)},
        {"lost to a rock", {glm::vec3(0.0f, 1.0f, -3.0f)}, true, false, glm::vec3(0.0f)},
    };
    for (const FootingCase& c : cases) {
        TrackRun t;
        for (const glm::vec3& at : c.stoodAt) {
            t.step(moving(kStart, at));
            t.run.standOnGround(at, facingAcross);
        }
        t.step(with({}, c.rock ? &StepFacts::rock : &StepFacts::fall));
        t.run.beginStep();
        const std::optional<TrackSpot> spot = t.run.pressRetry();
        t.run.endStep(nullptr);
        ASSERT_EQ(spot.has_value(), c.spot) << c.name;
        EXPECT_FALSE(t.run.over()) << c.name;
        EXPECT_FALSE(t.run.isRecord()) << c.name << ": the run goes on as practice";
        if (spot) {
            EXPECT_EQ(spot->position, c.expected) << c.name;
            // The track runs towards -z, whichever way he faced.
            EXPECT_EQ(spot->facing, glm::vec3(0.0f, 0.0f, -1.0f)) << c.name;
        }
    }

    // R again, with nothing to clear, moves him nowhere; nor does R after ENTER's new run.
    step(moving(kStart, kBeforeGate));
    run.standOnGround(kBeforeGate, facingAcross);
    step(with({}, &StepFacts::fall));
    run.pressNewRun();
    step(with({}, &StepFacts::fall));
    run.beginStep();
    EXPECT_FALSE(run.pressRetry()) << "the spot of the run before";
    run.endStep(nullptr);

    // Without a corridor nothing tells the flat snow from the rest: any ground counts, and
    // he keeps his own facing.
    run.setCorridor(Corridor());
    run.pressNewRun();
    step(moving(kStart, kOffTheTrack));
    run.standOnGround(kOffTheTrack, facingAcross);
    step(with({}, &StepFacts::fall));
    run.beginStep();
    const std::optional<TrackSpot> anywhere = run.pressRetry();
    ASSERT_TRUE(anywhere);
    EXPECT_EQ(anywhere->position, kOffTheTrack);
    EXPECT_EQ(anywhere->facing, facingAcross);
}

// A track that lacks its gates or its corridor (a damaged table) sets no record: every run
// on it is practice from its start, its timer says why, no gate's split or segment is kept,
// and a win through every gate says why on the card and leaves the best alone.
TEST(RunTables, ATrackWithoutGatesOrCorridorSetsNoRecord) {
    struct TableCase {
        const char* name;
        bool gates;
        bool corridor;
        const char* why;
    };
    const TableCase cases[] = {
        {"no corridor", true, false, "Not a record: the track has no corridor"},
        {"no gates", false, true, "Not a record: the track has no checkpoints"},
        {"neither", false, false, "Not a record: the track has no checkpoints"},
    };
    for (const TableCase& c : cases) {
        TrackRun t;
        if (!c.gates) {
            t.run.setCheckpoints(Checkpoints());
        }
        if (!c.corridor) {
            t.run.setCorridor(Corridor());
        }
        t.run.pressNewRun();
        EXPECT_FALSE(t.run.isRecord()) << c.name;
        RunSnapshot shown = t.run.snapshot();
        EXPECT_TRUE(shown.practice) << c.name;
        EXPECT_EQ(shown.practiceNote, c.why) << c.name;
        t.step(moving(kBeforeGate, kPastGate));
        EXPECT_FALSE(t.run.snapshot().split) << c.name << ": no split at the gate";
        const trial::Run::StepEnd end = t.step(with({}, &StepFacts::finish));
        EXPECT_TRUE(end.won) << c.name;
        EXPECT_FALSE(end.newBest) << c.name;
        EXPECT_EQ(t.run.note(), c.why) << c.name;
        shown = t.run.snapshot();
        EXPECT_FALSE(shown.recordWin) << c.name;
        EXPECT_FALSE(shown.newBest) << c.name;
        EXPECT_FALSE(t.run.bestTime().hasBest()) << c.name;
        EXPECT_EQ(t.run.segmentBests().bests(), std::vector<uint32_t>(2, 0u)) << c.name << ": no segment kept";
    }
}

// The corridor (3 m of track, 1 m of margin here, so its last 2 m are 2-4 m off the
// centreline, and only the part beyond the track's 3 m warns) warns a record run in its
// last metres off the track, with the way back to the track's nearest point; never on the
// track, never once the run is practice, never under a card.
TEST_F(RunStatesTest, TheCorridorsLastMetresOffTheTrackWarnWithTheWayBack) {
    struct WarningCase {
        float across;  // metres off the centreline, to +x
        bool warned;
    };
    const WarningCase cases[] = {
        {0.0f, false}, {2.9f, false}, {3.1f, true}, {3.9f, true}, {-3.5f, true},
    };
    for (const WarningCase& c : cases) {
        TrackRun t;
        const glm::vec3 at(c.across, 0.0f, -6.0f);
        t.step(moving(kStart, at));
        const RunSnapshot shown = t.run.snapshot();
        ASSERT_EQ(shown.wayBack.has_value(), c.warned) << c.across;
        if (c.warned) {
            EXPECT_NEAR(shown.wayBack->x, c.across > 0.0f ? -1.0f : 1.0f, 1e-5f) << c.across;
            EXPECT_NEAR(shown.wayBack->y, 0.0f, 1e-5f) << c.across;
        }
    }
    const glm::vec3 nearTheEdge(3.5f, 0.0f, -6.0f);
    EXPECT_FALSE(run.snapshot().wayBack) << "before any move";
    step(moving(kStart, nearTheEdge));
    ASSERT_TRUE(run.snapshot().wayBack);
    run.pressPause();
    EXPECT_TRUE(run.snapshot().wayBack) << "the pause keeps the run as it was";
    run.pressPause();
    step(with(moving(nearTheEdge, nearTheEdge), &StepFacts::rock));
    EXPECT_FALSE(run.snapshot().wayBack) << "lost";
    step(with(moving(nearTheEdge, nearTheEdge), &StepFacts::retry));
    EXPECT_FALSE(run.snapshot().wayBack) << "practice: the corridor can take nothing more";
    run.pressNewRun();
    EXPECT_FALSE(run.snapshot().wayBack) << "a new run at the start";
    step(moving(kStart, kOffTheTrack));
    EXPECT_FALSE(run.snapshot().wayBack) << "left: practice";
}

// The snapshot names the track, the medal its best earns and its targets.
TEST(RunSnapshot, NamesTheTrackAndItsMedal) {
    Track track;
    track.number = 2;
    track.name = "The Ridge";
    track.medals = {400, 300, 200, 100};
    trial::Run run(track);
    run.pressNewRun();
    run.beginStep();
    run.move(true, kStart, kFurtherOn);
    run.reachFinish();
    run.endStep(nullptr);
    const RunSnapshot shown = run.snapshot();
    EXPECT_EQ(shown.track, "Track 2: The Ridge");
    EXPECT_EQ(shown.targets, medalTargetsText(track.medals));
    // No gates: the win is not weighed, so no best and no medal.
    EXPECT_EQ(shown.medal, "");
    EXPECT_FALSE(shown.recordWin);
}

}  // namespace
}  // namespace quarn::trial
