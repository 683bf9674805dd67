#include "app/startup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/audio.h"
#include "app/bright_tiles.h"
#include "app/command_line.h"
#include "app/frame_loop.h"
#include "app/ghost_race.h"
#include "app/keys.h"
#include "app/player_settings.h"
#include "app/quality.h"
#include "app/quality_argument.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/replay.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "app/track_argument.h"
#include "gfx/fatal.h"
#include "gfx/image_preloader.h"
#include "gfx/text_renderer.h"
#include "physics/engine.h"
#include "scene/input.h"
#include "scene/scene.h"
#include "trial/ghost_file.h"
#include "trial/record_writer.h"
#include "trial/track_records.h"

namespace quarn {

namespace {

[[noreturn]] void fatalAfterGlfw(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    glfwTerminate();
    waitForKeyIfInteractive();
    std::exit(1);
}

// A track that cannot be played says why on screen for this long: a line naming a file takes
// longer to read than a setting's one word.
constexpr float kTrackFaultSeconds = 8.0f;

// A win followed at once by ESC is still saved: quitting (and loading a track's records) waits
// this long for the writes still queued. A lock another copy holds costs each write at most a second (trial/record_file.h);
// a win queues two (the best with its ghost and splits, and the segments).
constexpr std::chrono::milliseconds kRecordWriteWait(3000);

// The writer of the player's records, off the game's thread, for the game's whole life: made
// before the first track's records are read, ended after the last frame.
std::unique_ptr<trial::RecordWriter> recordWriter;

// Quitting: what is queued is written, within the bound, then the writer's thread is joined.
void finishRecordWrites() {
    if (recordWriter && !recordWriter->finish(kRecordWriteWait)) {
        std::fprintf(stderr, "Records: still being written after %lld seconds; the game ends without them\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kRecordWriteWait).count()));
        std::fflush(stderr);
    }
    recordWriter.reset();
}

// OpenGL 4.3 promises viewports and textures of at least this many pixels a side; only a
// window larger than that needs the driver asked what it offers.
constexpr uint32_t kGuaranteedSize = 16384;  // pixels

// The largest window the context can draw: the render targets are textures and
// renderbuffers of the window's size, drawn through a viewport of that size. Asked of a
// hidden 1 x 1 window with the same hints; nullopt when not even that can be made (the real
// window then fails with its bare "ERROR;" line).
std::optional<std::pair<GLint, GLint>> largestDrawableSize() {
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* probe = glfwCreateWindow(1, 1, "", nullptr, nullptr);
    glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
    if (probe == nullptr) {
        return std::nullopt;
    }
    glfwMakeContextCurrent(probe);
    GLint viewport[2] = {0, 0};
    GLint texture = 0;
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(probe);
    const GLint side = std::min(texture, renderbuffer);
    return std::make_pair(std::min(viewport[0], side), std::min(viewport[1], side));
}

// A window the context cannot draw would only show black: stop with the limit instead.
void checkWindowSize() {
    const uint32_t width = renderSettings.windowWidth;
    const uint32_t height = renderSettings.windowHeight;
    if (width <= kGuaranteedSize && height <= kGuaranteedSize) {
        return;
    }
    const std::optional<std::pair<GLint, GLint>> largest = largestDrawableSize();
    if (!largest || (width <= static_cast<uint32_t>(largest->first) && height <= static_cast<uint32_t>(largest->second))) {
        return;
    }
    fatalAfterGlfw("ERROR: Window size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is beyond this OpenGL's limit of " + std::to_string(largest->first) + " x " +
                   std::to_string(largest->second));
}

// The bare "ERROR;" printed for a window that cannot be made says nothing of why; a size of
// 0 ("0", or "0x320", which reads as 0) is the one cause the player typed: a second line
// names it. Empty for any other size.
std::string zeroSizeLine() {
    const bool width = renderSettings.windowWidth == 0;
    const bool height = renderSettings.windowHeight == 0;
    if (!width && !height) {
        return std::string();
    }
    const std::string which = width && height ? "width and height are 0" : (width ? "width is 0" : "height is 0");
    return "\nERROR: Window " + which + ": a window needs at least 1 pixel each way";
}

void createWindow() {
    if (glfwInit() == GLFW_FALSE) {
        fatalExit("ERROR: Could not init glfw.");
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWmonitor* monitor = nullptr;
    if (renderSettings.fullscreen) {
        monitor = glfwGetPrimaryMonitor();
        glfwWindowHint(GLFW_REFRESH_RATE, 60);
    }
    setWindowClassHints();
    checkWindowSize();
    window = glfwCreateWindow(static_cast<int>(renderSettings.windowWidth),
                              static_cast<int>(renderSettings.windowHeight), "Hello DRUV", monitor, nullptr);
    if (window == nullptr) {
        fatalAfterGlfw("ERROR;" + zeroSizeLine());
    }
    glfwSetKeyCallback(window, keyCallback);
    // A key pressed and released between two polls still reads as pressed once, so a
    // short tap of ESC or R is not lost when a frame is slow.
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwMakeContextCurrent(window);
}

void loadGlEntryPoints() {
    glewExperimental = GL_TRUE;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "OpenGL Error: %u\n", error);
        std::fflush(stderr);
    }
    if (glewInit() != GLEW_OK) {
        fatalAfterGlfw("ERROR: Could not load glew");
    }
    if (glewIsSupported("GL_VERSION_4_3")) {
        printLine("GLEW: OpenGL Version 4.3 is supported!");
    } else {
        std::fprintf(stderr, "GLEW: OpenGL Version is below 4.3! :(\n");
        std::fflush(stderr);
    }
}


// Seconds the first start's choice of auto stays on screen, as long as a key's confirmation.
constexpr float kFirstStartMessageSeconds = 3.0f;

// A first start (no quality chosen anywhere) on a renderer that draws on the processor holds
// the frame rate at auto and says so, on the console and on screen; a graphics card draws
// high. Nothing is written: a start on another machine picks again, until F12 keeps a level.
void pickQualityForRenderer() {
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    if (!namesSoftwareRenderer(renderer)) {
        renderSettings.quality = Quality::High;
        return;
    }
    renderSettings.quality = Quality::Auto;
    printLine(kFirstStartAutoLine);
    setStatusMessage(kFirstStartAutoLine);
    statusMessageTime = kFirstStartMessageSeconds;
}

// The physics engine's objects; the scene's world and actors go with them.
physics::Engine physicsEngine;

void shutDown() {
    // ESC with the settings card open: what the player changed there is kept.
    closeSettingsCard();
    printLine("Cleaning up memory...");
    stopAudio();
    app::scene.reset();
    renderTargets.brightTiles.release();
    // The foundation goes last: every other engine object was made from it.
    if (physicsEngine.physics != nullptr) {
        physicsEngine.physics->release();
    }
    if (physicsEngine.cooking != nullptr) {
        physicsEngine.cooking->release();
    }
    if (physicsEngine.foundation != nullptr) {
        physicsEngine.foundation->release();
    }
    physicsEngine = physics::Engine();
    for (std::unique_ptr<Shader>* slot : {&depthShader, &mainShader, &debugDepthShader, &textShader,
                                          &lightSourceShader, &blurShader, &alternativeBlurShader,
                                          &postProcessingShader}) {
        slot->reset();
    }
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
}

// The player's best winning time on the track from earlier launches, its ghost and the
// sum of best: none when a table of the track is damaged (trial/track_records.h).
void loadRecords(scene::Scene& level, const trial::Track& track) {
    // This copy's own writes land first, so that the records read include its latest best (N
    // back to a track just won on): a track is loaded between frames of play, not in one.
    if (recordWriter && !recordWriter->finish(kRecordWriteWait)) {
        std::fprintf(stderr, "Records: still being written; track %d's records are read as they are on disk\n",
                     track.number);
        std::fflush(stderr);
    }
    const trial::TrackRecordFiles files = trial::trackRecordFiles(track.number);
    trial::TrackRecords records =
        trial::openTrackRecords(files, track.levelFile,
                                level.run.checkpoints().hasTable() && level.run.corridor().hasTable(),
                                level.run.checkpoints().table().size() + 1);
    const std::string ghostFile = records.ghostFile;
    // The five fastest wins beside the best, and the last run beside the ghost, while the
    // track's records are kept at all.
    const std::optional<trial::TrackIdentity> identity = trial::trackIdentity(track.levelFile);
    if (identity && !records.ghostFile.empty()) {
        records.bestTime.keepBestFive(
            trial::BestFive(trial::bestFivePath(files.best, track.number), identity->whole, track.medals, true));
        level.lastRun = trial::LastRun(trial::lastRunPath(files.best, track.number), identity->whole);
    }
    records.bestTime.writeWith(recordWriter.get());
    records.segmentBests.writeWith(recordWriter.get());
    level.run.useRecords(std::move(records.bestTime), std::move(records.segmentBests));
    const trial::BestTime& best = level.run.bestTime();
    level.ghost.load(ghostFile, track.levelFile,
                     best.hasBest() ? std::optional<uint32_t>(best.bestSteps()) : std::nullopt);
}

}  // namespace

void buildShaders() {
    printLine("Initializing shaders...");
    struct ProgramSource {
        std::unique_ptr<Shader>& slot;
        const char* label;
        const char* name;
    };
    const ProgramSource programs[] = {
        {depthShader, "Depth shader...", "depth_shader"},
        {mainShader, "Main shader...", "main_shader"},
        {debugDepthShader, "Debug shader...", "debug_depth_shader"},
        {textShader, "Text shader...", "text_shader"},
        {lightSourceShader, "Light source shader...", "light_source_shader"},
        {blurShader, "Blur shader...", "gaussian_blur_shader"},
        {alternativeBlurShader, "Blur shader 2...", "alternative_blur_shader"},
        {postProcessingShader, "Post processing shader...", "post_processing_shader"},
    };
    for (const ProgramSource& source : programs) {
        printLine(source.label);
        const std::string base = std::string("Shader/") + source.name;
        source.slot = std::make_unique<Shader>(base + ".vert", base + ".frag");
    }
}

std::unique_ptr<scene::Scene> buildTrackLevel(int number) {
    const trial::Track* track = trial::findTrack(number);
    if (track == nullptr || !app::scene) {
        return nullptr;
    }
    // The new level is built beside the old, which stays in play if it cannot be.
    auto level = std::make_unique<scene::Scene>(window, mainShader.get(), physicsEngine.physics,
                                                physicsEngine.foundation, physicsEngine.cooking, *track);
    if (!level->levelError.empty() || level->pxScene == nullptr) {
        const std::string reason =
            level->levelError.empty() ? "Track " + std::to_string(number) + ": no physics world" : level->levelError;
        std::fprintf(stderr, "%s\n", reason.c_str());
        std::fflush(stderr);
        // N or ENTER was pressed for it: the screen says why the track stays as it was.
        setStatusMessage("Track " + std::to_string(number) + " cannot be played: " + reason);
        statusMessageTime = kTrackFaultSeconds;
        return nullptr;
    }
    level->camera->width = app::scene->camera->width;
    level->camera->height = app::scene->camera->height;
    return level;
}

bool switchToTrack(int number) {
    std::unique_ptr<scene::Scene> level = buildTrackLevel(number);
    if (!level) {
        return false;
    }
    app::scene = std::move(level);
    loadRecords(*app::scene, *trial::findTrack(number));
    app::scene->ghost.shown = playerSettings.ghostShown;
    return true;
}

int runGame(int argc, const char* const* argv) {
    // "--ghost FILE", "--replay FILE", "--track N" and "--quality LEVEL" may stand anywhere; the rest are the
    // width, height and full-screen flag.
    // "--ghost FILE" first: it is refused beside "--replay", which it still sees.
    const GhostArguments ghost = takeGhostArguments(argc, argv);
    if (!ghost.error.empty()) {
        std::fprintf(stderr, "%s\n", ghost.error.c_str());
        return 1;
    }
    const ReplayArguments replay = takeReplayArguments(static_cast<int>(ghost.rest.size()), ghost.rest.data());
    if (!replay.error.empty()) {
        std::fprintf(stderr, "%s\n", replay.error.c_str());
        return 1;
    }
    const TrackArgument trackArgument = takeTrackArgument(static_cast<int>(replay.rest.size()), replay.rest.data());
    if (!trackArgument.ok) {
        fatalExit(trackArgument.error);
    }
    const QualityArgument qualityArgument =
        takeQualityArgument(static_cast<int>(trackArgument.rest.size()), trackArgument.rest.data());
    if (!qualityArgument.ok) {
        fatalExit(qualityArgument.error);
    }
    // The player's settings, read once: the window's size from them unless the command line
    // gives one for this run (it is not written).
    const std::string settingsFile = trial::settingsPath();
    trial::Settings savedSettings;
    playerSettings = loadPlayerSettings(settingsFile, &savedSettings);
    renderSettings.windowWidth = playerSettings.windowWidth;
    renderSettings.windowHeight = playerSettings.windowHeight;
    renderSettings.fullscreen = playerSettings.fullScreen;
    setKeyBindings(playerSettings.bindings);
    const CommandLineResult arguments =
        parseCommandLine(static_cast<int>(qualityArgument.rest.size()), qualityArgument.rest.data());
    if (!arguments.ok) {
        fatalExit(arguments.error);
    }
    // A replay that cannot be played ends here, before any window; one that can plays the
    // track it was recorded on.
    int trackNumber = trackArgument.track;
    if (replay.requested) {
        trackNumber = loadReplay(replay.file);
        if (trackNumber == 0) {
            return 1;
        }
    }
    // A ghost to race plays on its own track too; it is proved once the level is built.
    if (ghost.requested) {
        trackNumber = loadRacedGhost(ghost.file);
        if (trackNumber == 0) {
            return 1;
        }
    }
    const trial::Track& track = *trial::findTrack(trackNumber);
    // The quality the player chose last time, unless the command line picks one for this run;
    // with neither, the renderer decides once the context exists.
    const std::optional<Quality> keptQuality = qualityFromSettings(savedSettings, settingsFile);
    const std::optional<Quality> chosenQuality = qualityArgument.quality ? qualityArgument.quality : keptQuality;
    renderSettings.quality = chosenQuality.value_or(Quality::High);

    printLine("Starting QUARN game");
    recordWriter = std::make_unique<trial::RecordWriter>();
    // A picture below high quality is never a surprise: the console says which and why.
    if (chosenQuality && renderSettings.quality != Quality::High) {
        printLine(std::string("Quality: ") + qualityLevel(renderSettings.quality).name +
                  (qualityArgument.quality ? std::string(" (from the command line)")
                                           : " (kept from the last run; " +
                                                 keyName(keyBindings().key(Binding::Quality)) + " changes it)"));
    }
    // The level's images are read on a second thread while the window, the programs, the
    // targets and the level's import take the first.
    std::optional<ImagePreloader> images;
    images.emplace(scene::levelImagePaths());
    createWindow();
    loadGlEntryPoints();
    if (!chosenQuality) {
        pickQualityForRenderer();
    }
    physicsEngine = physics::initPhysics();

    glEnable(GL_DEPTH_TEST);
    glfwSetWindowTitle(window, "QUARN Project");

    buildShaders();
    renderTargets.create();
    initTextRenderer(*textShader, static_cast<GLsizei>(renderSettings.windowWidth),
                     static_cast<GLsizei>(renderSettings.windowHeight));

    printLine("Loading assets from files via assimp and setting up scene...");
    app::scene = std::make_unique<scene::Scene>(window, mainShader.get(), physicsEngine.physics,
                                                physicsEngine.foundation, physicsEngine.cooking, track);
    images.reset();
    // The level's images are read: the image library is free for the icon.
    setWindowIcon();
    // A level file that cannot be imported, or lacks a node the game cannot run without,
    // would only show a false result: release everything and take the fatal path.
    if (!app::scene->levelError.empty()) {
        const std::string reason = app::scene->levelError;
        shutDown();
        fatalExit(reason);
    }
    // Without a physics world there is no level to play: stop in order.
    if (app::scene->pxScene == nullptr) {
        shutDown();
        return 1;
    }
    if (!verifyRacedGhost(*app::scene)) {
        shutDown();
        return 1;
    }
    // A replay reads no records and writes none: it plays with the ones it brings. A raced
    // ghost's runs are the player's own, and keep his records.
    if (replay.requested) {
        startReplay(*app::scene);
    } else {
        loadRecords(*app::scene, track);
        raceVerifiedGhost(*app::scene);
    }
    // Sound is an extra: without a device it says so on stderr and the game runs silent.
    startAudio();
    applyPlayerSettings(nullptr);

    runFrameLoop();
    shutDown();
    finishRecordWrites();
    return replayExitStatus();
}

}  // namespace quarn
