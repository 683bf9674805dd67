/*
 * Takes "--ghost FILE" out of the command line, reads that run file into the one raced ghost,
 * proves it by replaying its recorded actions through the level's physics, then races it in place
 * of the player's best. The calls go in order: takeGhostArguments, loadRacedGhost,
 * verifyRacedGhost on the built level, then raceVerifiedGhost. The file-wide `raced` carries the
 * ghost between them, and a failed proof clears it.
 */
#include "app/ghost_race.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/replay.h"
#include "app/replay_keys.h"
#include "app/shell.h"
#include "scene/input.h"
#include "scene/scene.h"
#include "trial/ghost_file.h"
#include "trial/replay_input.h"
#include "trial/run_clock.h"

namespace quarn {

namespace {

// Steps the proof may run past the ghost's finish without winning before it is refused.
constexpr uint32_t kOverrunSteps = 60;

// The file is kept only to name it in messages; verified is set only after the replay has matched.
struct RacedGhost {
    std::string file;
    trial::GhostRun run;
    bool verified = false;
};

std::optional<RacedGhost> raced;

void refuse(const std::string& line) {
    std::fprintf(stderr, "Ghost: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

// argv[0] is never taken for an option because every check needs i > 0, yet it still goes to rest
// with every argument other than --ghost and its file.
GhostArguments takeGhostArguments(int argc, const char* const* argv) {
    GhostArguments arguments;
    bool track = false;
    bool replay = false;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--ghost") == 0) {
            if (arguments.requested) {
                arguments.error = "Ghost: --ghost is given twice";
                return arguments;
            }
            arguments.requested = true;
            if (i + 1 >= argc) {
                arguments.error = "Ghost: --ghost needs a file";
                return arguments;
            }
            arguments.file = argv[++i];
            continue;
        }
        // Matches "--track" and "--track=N" through the character after its seven letters, but not
        // "--tracks".
        if (i > 0 && std::strncmp(argv[i], "--track", 7) == 0 && (argv[i][7] == '\0' || argv[i][7] == '=')) {
            track = true;
        }
        replay = replay || (i > 0 && std::strcmp(argv[i], "--replay") == 0);
        arguments.rest.push_back(argv[i]);
    }
    if (arguments.requested && track) {
        arguments.error = "Ghost: --ghost races on the track it was recorded on; it cannot be given --track";
    } else if (arguments.requested && replay) {
        arguments.error = "Ghost: --ghost and --replay cannot be given together";
    }
    return arguments;
}

int loadRacedGhost(const std::string& file) {
    RacedGhost ghost;
    std::string why;
    const int track = readRunFile(file, &ghost.run, &why);
    // A file that reads (track not 0) but has finishStep 0 records a lost run, so it is refused
    // with kNotWon.
    if (track != 0 && ghost.run.record.finishStep == 0) {
        why = trial::kNotWon;
    } else if (track != 0) {
        ghost.file = file;
        raced = std::move(ghost);
        return track;
    }
    refuse(shownFileName(file) + ": " + why);
    return 0;
}

bool verifyRacedGhost(scene::Scene& level) {
    if (!raced) {
        return true;
    }
    // The proof is a replay: nothing it does is kept.
    level.run.startReplay();
    level.lastRun.stopKeeping();
    level.ghost.load(std::string(), level.levelFile);
    const trial::RunRecord& record = raced->run.record;
    // The keys come from the record's actions; the input source must be reset after the loop, or
    // live input would stay replaced.
    const trial::ReplayInput actions(record.actions, level.ghost.recording);
    ReplayKeys keys(actions, input());
    setInputSource(&keys);
    const trial::RunRecording& played = level.ghost.recording;
    // Gives up once the replay runs past the claimed finish, e.g. finishStep 312 stops after step
    // 372.
    while (!played.complete() && !level.gameOver && played.stepsRun() <= record.finishStep + kOverrunSteps) {
        level.advance(trial::kStepTime);
    }
    setInputSource(nullptr);
    // The same finish is not enough: the finish box forgives a step's stride. Every pose the
    // file shows must be the one the physics gives, bit for bit.
    bool wins = played.complete() && played.run().finishStep == record.finishStep &&
                level.run.clock().steps() == record.keptSteps() && played.run().poses.size() == record.poses.size();
    for (size_t i = 0; wins && i < record.poses.size(); ++i) {
        const trial::HeroPose& a = played.run().poses[i];
        const trial::HeroPose& b = record.poses[i];
        // memcmp compares the floats' bits, so values equal under == but different in bits, such
        // as 0.0 and -0.0, still fail.
        wins = std::memcmp(a.body, b.body, sizeof(a.body)) == 0 && a.limbs == b.limbs &&
               std::memcmp(&a.armSwing, &b.armSwing, sizeof(float)) == 0 &&
               std::memcmp(&a.legSwing, &b.legSwing, sizeof(float)) == 0;
    }
    // The level starts anew whether or not the ghost won, so nothing of the proof's replay is
    // carried into play.
    level.startNewRun();
    if (!wins) {
        refuse(shownFileName(raced->file) + ": does not win on this version of the track");
        raced.reset();
        return false;
    }
    raced->verified = true;
    const std::string line = "Ghost: " + trial::tenthsText(record.keptSteps()) + " s, verified";
    printLine(line);
    setStatusMessage(line);
    statusMessageTime = 3.0f;
    return true;
}

void raceVerifiedGhost(scene::Scene& level) {
    if (raced && raced->verified) {
        level.ghost.best = raced->run.record;
        level.startNewRun();
    }
}

}  // namespace quarn
