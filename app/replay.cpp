#include "app/replay.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/option_argument.h"
#include "app/replay_keys.h"
#include "scene/scene.h"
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
};

std::optional<Replay> replay;

void printLine(const std::string& line) {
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

int loadReplay(const std::string& file) {
    const std::string path = startFolderPath(file);
    // The file names its track by an identity of the track's level file: try each track.
    std::string why;
    for (const trial::Track& track : trial::tracks()) {
        const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
        if (!identity) {
            continue;
        }
        std::string trackWhy;
        std::optional<trial::GhostRun> run = trial::readGhostFile(path, *identity, &trackWhy);
        if (run && !printable(run->gameVersion)) {
            // The version goes into the result line: a control character there would split the
            // line or reach the terminal as a command.
            printLine("Replay: " + shown(file) + ": damaged: the game version is not printable text");
            return 0;
        }
        if (run) {
            replay.emplace();
            replay->file = file;
            replay->run = std::move(*run);
            return track.number;
        }
        // A file that is damaged says so for every track; keep the first track's reason.
        if (why.empty()) {
            why = trackWhy;
        }
    }
    printLine("Replay: " + shown(file) + ": " + (why.empty() ? "no track of this game can be read" : why));
    return 0;
}

void startReplay(scene::Scene& level) {
    if (!replay) {
        return;
    }
    level.run.startReplay();
    level.ghost.load(std::string(), level.levelFile);
    level.ghost.best = replay->run.record;
    replay->actions = std::make_unique<trial::ReplayInput>(replay->run.record.actions, level.ghost.recording);
    replay->keys = std::make_unique<ReplayKeys>(*replay->actions, input());
    setInputSource(replay->keys.get());
}

void checkReplay(GLFWwindow* window, const scene::Scene& level) {
    if (!replay || replay->ended) {
        return;
    }
    const trial::RunRecording& played = level.ghost.recording;
    const uint32_t finish = replay->run.record.finishStep;
    if (!played.complete() && played.stepsRun() <= finish + kOverrunSteps) {
        return;
    }
    // The time the run kept, as its card and the track list showed it.
    const uint32_t kept = replay->run.record.keptSteps();
    const std::string recorded = "recorded " + trial::tenthsText(kept) + " s (" + std::to_string(kept) +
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

int replayExitStatus() {
    return replay ? replay->status : 0;
}

}  // namespace quarn
