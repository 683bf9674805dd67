#include "app/replay.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/option_argument.h"
#include "app/replay_keys.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/track_menu.h"
#include "app/render_settings.h"
#include "scene/scene.h"
#include "trial/best_time.h"
#include "trial/ghost_file.h"
#include "trial/replay_input.h"
#include "trial/run_clock.h"
#include "trial/tracks.h"

namespace quarn {

namespace {

// Steps a replay may run past the recorded finish without winning before it is called
// different: one second.
constexpr uint32_t kOverrunSteps = 60;

struct Replay {
    std::string file;
    trial::GhostRun run;
    std::unique_ptr<trial::ReplayInput> actions;
    std::unique_ptr<ReplayKeys> keys;
    bool ended = false;
    int status = 0;
    trial::ReplayViewer viewer;
    trial::ViewerSnapshot shown;
    // Watched from the game: the player's level, set aside as it stood, comes back on ENTER.
    bool watching = false;
    std::unique_ptr<scene::Scene> player;
};

std::optional<Replay> replay;

void reportLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

// Plain ASCII from space to tilde: what the one result line may carry.
bool printable(const std::string& text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e) {
            return false;
        }
    }
    return true;
}

// A file name as a line shows it: every byte outside printable ASCII as \xNN.
std::string shown(const std::string& name) {
    std::string text;
    for (const char c : name) {
        if (printable(std::string(1, c)) && c != '\\') {
            text += c;
            continue;
        }
        char escaped[5] = {};
        std::snprintf(escaped, sizeof(escaped), "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
        text += escaped;
    }
    return text;
}

// The installed launcher starts the game in its data folder and names the folder the player
// started in as QUARN_START_DIR: a relative file the player gives is found from there.
std::string startFolderPath(const std::string& file) {
    const char* start = std::getenv("QUARN_START_DIR");
    if (file.empty() || file.front() == '/' || start == nullptr || *start == '\0') {
        return file;
    }
    return std::string(start) + "/" + file;
}

}  // namespace

ReplayArguments takeReplayArguments(int argc, const char* const* argv) {
    ReplayArguments arguments;
    // "--replay FILE" and "--replay=FILE" alike, as "--track" and "--quality".
    const OptionArgument option = takeOption(argc, argv, "--replay");
    arguments.requested = option.given;
    if (option.twice) {
        arguments.error = "Replay: --replay is given twice";
        return arguments;
    }
    if (option.given && (option.value == nullptr || *option.value == '\0')) {
        arguments.error = "Replay: --replay needs a file";
        return arguments;
    }
    if (option.given) {
        arguments.file = option.value;
    }
    arguments.rest = option.rest;
    bool track = false;
    for (size_t i = 1; i < arguments.rest.size(); ++i) {
        const char* arg = arguments.rest[i];
        track = track || (std::strncmp(arg, "--track", 7) == 0 && (arg[7] == '\0' || arg[7] == '='));
    }
    if (arguments.requested && track) {
        arguments.error = "Replay: --replay plays the track it was recorded on; it cannot be given --track";
    }
    return arguments;
}

int readRunFile(const std::string& file, trial::GhostRun* run, std::string* why) {
    const std::string path = startFolderPath(file);
    // The file names its track by an identity of the track's level file: try each track.
    std::string first;
    for (const trial::Track& track : trial::tracks()) {
        const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
        if (!identity) {
            continue;
        }
        std::string trackWhy;
        std::optional<trial::GhostRun> read = trial::readGhostFile(path, *identity, &trackWhy);
        if (read && !printable(read->gameVersion)) {
            // The version goes into the result line: a control character there would split the
            // line or reach the terminal as a command.
            *why = "damaged: the game version is not printable text";
            return 0;
        }
        if (read) {
            *run = std::move(*read);
            return track.number;
        }
        // A file that is damaged says so for every track; keep the first track's reason.
        if (first.empty()) {
            first = trackWhy;
        }
    }
    *why = first.empty() ? "no track of this game can be read" : first;
    return 0;
}

std::string shownFileName(const std::string& file) {
    return shown(file);
}

int loadReplay(const std::string& file) {
    trial::GhostRun run;
    std::string why;
    const int track = readRunFile(file, &run, &why);
    if (track == 0) {
        reportLine("Replay: " + shown(file) + ": " + why);
        return 0;
    }
    replay.emplace();
    replay->file = file;
    replay->run = std::move(run);
    return track;
}

void startReplay(scene::Scene& level) {
    if (!replay) {
        return;
    }
    level.run.startReplay();
    level.lastRun.stopKeeping();
    level.ghost.load(std::string(), level.levelFile);
    // A won run is its own ghost, on the hero all the way; a lost one has no finish to race to.
    if (replay->run.record.finishStep > 0) {
        level.ghost.best = replay->run.record;
    }
    replay->actions = std::make_unique<trial::ReplayInput>(replay->run.record.actions, level.ghost.recording);
    replay->keys = std::make_unique<ReplayKeys>(*replay->actions, input());
    setInputSource(replay->keys.get());
}

void checkReplay(GLFWwindow* window, const scene::Scene& level) {
    if (!replay || replay->ended) {
        return;
    }
    const trial::RunRecording& played = level.ghost.recording;
    const trial::RunRecord& kept = replay->run.record;
    const uint32_t finish = kept.finishStep;
    // The replay ends where its run comes to a result, as the recorded run did at its end.
    const bool lostNow = played.run().lossStep > 0 && !played.complete();
    if (!played.complete() && !lostNow && played.stepsRun() <= kept.endStep() + kOverrunSteps) {
        return;
    }
    replay->viewer.runEnded();
    if (replay->watching) {
        replay->ended = true;
        return;
    }
    if (kept.lostFirst()) {
        const uint32_t lostAt = kept.lossStep;
        const bool same = lostNow && played.run().lossStep == lostAt;
        std::printf("Replay: %s: recorded a loss at step %u (game %s); replayed: %s\n", shown(replay->file).c_str(),
                    lostAt, replay->run.gameVersion.c_str(),
                    same ? "lost in the same step"
                         : (lostNow ? ("did not end the same, lost at step " + std::to_string(played.run().lossStep))
                                    : std::string("did not end the same, not lost by step ") +
                                          std::to_string(played.stepsRun()))
                               .c_str());
        std::fflush(stdout);
        replay->status = same ? 0 : 1;
        replay->ended = true;
        setInputSource(nullptr);
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        return;
    }
    // The time the run kept, as its card and the track list showed it.
    const uint32_t clock = kept.keptSteps();
    const std::string recorded = "recorded " + trial::tenthsText(clock) + " s (" + std::to_string(clock) +
                                 " steps on the clock, won at step " + std::to_string(finish) + ", game " +
                                 replay->run.gameVersion + ")";
    std::string outcome;
    if (played.complete() && played.run().finishStep == finish) {
        outcome = "replayed: won in the same step";
    } else if (played.complete()) {
        outcome = "replayed: did not end the same, won at step " + std::to_string(played.run().finishStep);
    } else {
        outcome = "replayed: did not end the same, not won by step " + std::to_string(played.stepsRun());
        replay->status = 1;
    }
    if (played.complete() && played.run().finishStep != finish) {
        replay->status = 1;
    }
    std::printf("Replay: %s: %s; %s\n", shown(replay->file).c_str(), recorded.c_str(), outcome.c_str());
    std::fflush(stdout);
    replay->ended = true;
    setInputSource(nullptr);
    glfwSetWindowShouldClose(window, GLFW_TRUE);
}

bool replayRunning() {
    return replay.has_value();
}

bool replayWatching() {
    return replay && replay->watching;
}

bool replayViewerTakes(int key) {
    if (!replay) {
        return false;
    }
    trial::ReplayViewer& viewer = replay->viewer;
    switch (key) {
        case GLFW_KEY_P:
            viewer.pressPause();
            return true;
        case GLFW_KEY_LEFT:
            viewer.pressSlower();
            return true;
        case GLFW_KEY_RIGHT:
            viewer.pressFaster();
            return true;
        case GLFW_KEY_O:
            viewer.pressStep();
            return true;
        // A replay from the command line has no player to go back to: it ends by its verdict
        // or by ESC.
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            if (replay->watching) {
                viewer.pressBack();
            }
            return true;
        default:
            return false;
    }
}

double replayFrameTime(double frameTime) {
    return replay ? replay->viewer.playTime(frameTime) : frameTime;
}

const trial::ViewerSnapshot* replayViewerSnapshot() {
    if (!replay) {
        return nullptr;
    }
    replay->shown = replay->viewer.snapshot();
    return &replay->shown;
}

bool watchRun(const trial::RunRecord& run, int track) {
    if (replay || !app::scene) {
        return false;
    }
    std::unique_ptr<scene::Scene> level = buildTrackLevel(track);
    if (!level) {
        setStatusMessage("Track " + std::to_string(track) + " cannot be built to watch the run");
        statusMessageTime = 3.0f;
        return false;
    }
    replay.emplace();
    replay->watching = true;
    replay->file = "track " + std::to_string(track);
    replay->run.record = run;
    replay->player = std::move(app::scene);
    app::scene = std::move(level);
    closeTrackMenu();
    startReplay(*app::scene);
    return true;
}

bool watchLastRun(const scene::Scene& level) {
    if (!level.lastRun.run()) {
        return false;
    }
    return watchRun(*level.lastRun.run(), level.trackNumber);
}

bool watchKeptRun(int track, bool best) {
    const trial::Track* played = trial::findTrack(track);
    const std::string bestFile = trial::bestTimePath(track);
    const std::string file = best ? trial::ghostPath(bestFile, track) : trial::lastRunPath(bestFile, track);
    const std::optional<trial::TrackIdentity> identity =
        played != nullptr ? trial::trackIdentity(played->levelFile) : std::nullopt;
    std::string why = "no track to play it on";
    std::optional<trial::GhostRun> run;
    if (identity && !file.empty()) {
        run = trial::readGhostFile(file, *identity, &why);
    }
    if (!run) {
        setStatusMessage(std::string(best ? "No best run" : "No last run") + " to watch on track " +
                         std::to_string(track) + (why == "no such file" ? "" : ": " + why));
        statusMessageTime = 3.0f;
        return false;
    }
    return watchRun(run->record, track);
}

void stopReplay() {
    setInputSource(nullptr);
    replay.reset();
}

void leaveWatchedRun() {
    if (!replay || !replay->watching || replay->viewer.state() != trial::ViewerState::Left) {
        return;
    }
    setInputSource(nullptr);
    std::unique_ptr<scene::Scene> player = std::move(replay->player);
    // The window may have changed size while the run was watched.
    player->camera->width = static_cast<int>(renderSettings.windowWidth);
    player->camera->height = static_cast<int>(renderSettings.windowHeight);
    // The shadow maps are the frame's, not the level's: the watched level drew its own still
    // casters into them, so the player's are drawn again.
    player->shadowCache.stillMapValid = false;
    player->shadowCache.moverPatches.clear();
    app::scene = std::move(player);
    replay.reset();
}

int replayExitStatus() {
    return replay ? replay->status : 0;
}

}  // namespace quarn
