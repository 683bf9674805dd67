// The real game, held at one of a few named viewpoints of the generated level, for the
// screenshots in docs/ and the picture checks of the end-to-end tests. The keys work as in
// the game (F1 to F11, ESC); only the camera is pinned, and "--lost" keeps the end-of-run
// banner up. The chase views (turn0 to turn3, ring, arch, jump) instead put the hero on the
// track where a decoration used to come between it and the chase camera, and let the game's
// own camera follow: 3 m past each arrow, in the ring, 5 m past the arch (beyond the crate),
// and in a jump on the first straight, near its top when the capture is taken.
//
// Usage, from the asset folder on an X display:
//   fixed_view <start|lake|rocks|crate|sun|overview|turn0..turn3|ring|arch|jump>
//              [--lost [--note TEXT] | --won | --paused | --settings] [--capture FILE --overlay SETTING]
//              [--track N]
//              [--quality LEVEL] [width height]
//
// "--paused" holds the game paused from the first frame (the pause card), "--settings" with
// the settings card open over it, its Jump entry chosen; "--note" gives the
// lost run's card its reason line. "--won" stages a record run's win against the best on
// record (which must have splits): its gates passed at the best's splits less 0.5 s, but for
// one 0.8 s behind, and the crate reached 0.7 s under the best, through the Scene's own
// splits, sum of best and best time. "overview" looks down the chosen track from high over its
// start. --track goes on to the game as it is, and the viewpoints follow that track's layout;
// so does --quality LEVEL (the pictures of a lower quality in docs/); without it the view is
// drawn at high, whatever the renderer.
//
// Each presented frame prints "fixed_view: frame N presented, S steps run" on standard
// output, so that a test can wait for frames and game time instead of a guessed time.
//
// --capture makes one repeatable frame and writes it to FILE (binary PPM), then quits: the
// clock is pinned to 0.1 s a frame (sky, water and game steps alike), the help lines stand
// in for the frame-rate line (which would differ from run to run), and frame 30 is taken.
// SETTING picks where the overlay goes: "bloom" (HDR and bloom on, the default), "hdr"
// (HDR on, bloom off), "plain" (HDR off) or "wireframe"; "picture" is "bloom" without the help
// lines, for the pictures in docs/. Two builds' captures can then be
// compared pixel by pixel.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_profiler.h"
#include "app/render_settings.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "app/startup.h"
#include "physics/controller.h"
#include "scene/input.h"
#include "scene/scene.h"
#include "tools/level_layout.h"

namespace {

using quarn::levelgen::LevelLayout;

struct Viewpoint {
    bool chase = true;  // the game's own chase camera
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    // Chase views: where the hero is put, metres along the track (past its end: on straight
    // on), and whether it jumps.
    bool placeHero = false;
    float along = 0.0f;
    bool jump = false;
};

// The capsule's centre stands this high over the snow.
constexpr float kHeroCentre = 1.35f;  // metres

// A point of the track centreline, `along` metres from the start, `up` metres over its surface.
glm::vec3 trackPoint(const LevelLayout& layout, float along, float up) {
    const size_t i = std::min(layout.track.size() - 1, static_cast<size_t>(std::max(along, 0.0f)));
    const auto& w = layout.track[i];
    return glm::vec3(w.x, w.surfaceY + up, w.z);
}

// Unit vector to the left of the way at `along`, horizontal.
glm::vec3 leftOfTrack(const LevelLayout& layout, float along) {
    const glm::vec3 a = trackPoint(layout, along - 2.0f, 0.0f);
    const glm::vec3 b = trackPoint(layout, along + 2.0f, 0.0f);
    const glm::vec3 d = glm::normalize(glm::vec3(b.x - a.x, 0.0f, b.z - a.z));
    return glm::vec3(d.z, 0.0f, -d.x);
}

// Index of the track waypoint nearest to p.
float alongNearest(const LevelLayout& layout, const glm::vec3& p) {
    size_t best = 0;
    for (size_t i = 1; i < layout.track.size(); ++i) {
        const auto& w = layout.track[i];
        const auto& b = layout.track[best];
        if ((w.x - p.x) * (w.x - p.x) + (w.z - p.z) * (w.z - p.z) < (b.x - p.x) * (b.x - p.x) + (b.z - p.z) * (b.z - p.z)) {
            best = i;
        }
    }
    return static_cast<float>(best);
}

bool viewpointFor(const std::string& name, int track, Viewpoint* view) {
    const LevelLayout& layout = quarn::levelgen::levelLayout(track);
    if (name == "start") {
        view->chase = true;
        return true;
    }
    const std::string turns[] = {"turn0", "turn1", "turn2", "turn3"};
    for (size_t i = 0; i < 4; ++i) {
        if (name == turns[i]) {
            view->placeHero = true;
            view->along = alongNearest(layout, layout.arrows[i]) + 3.0f;
            return true;
        }
    }
    if (name == "ring" || name == "arch" || name == "jump") {
        view->placeHero = true;
        view->along = name == "ring"   ? alongNearest(layout, layout.torus)
                      : name == "arch" ? alongNearest(layout, layout.finishLine) + 5.0f
                                       : 40.0f;
        view->jump = name == "jump";
        return true;
    }
    view->chase = false;
    if (name == "lake") {
        // Out over the lake beside the first right-hand bend, looking back across it.
        const float at = 68.0f;
        view->eye = trackPoint(layout, at, 9.0f) - leftOfTrack(layout, at) * 26.0f;
        view->target = trackPoint(layout, at + 6.0f, -3.0f);
    } else if (name == "rocks") {
        // A hero's height over the track, the first rocks ahead.
        view->eye = trackPoint(layout, 14.0f, 3.2f);
        view->target = trackPoint(layout, 40.0f, 0.5f);
    } else if (name == "crate") {
        const float end = layout.trackLength;
        view->eye = trackPoint(layout, end - 15.0f, 4.0f);
        view->target = layout.crate + glm::vec3(0.0f, 2.0f, 0.0f);
    } else if (name == "overview") {
        // 40 m up and 30 m back from the start, over the middle of the track: the whole line
        // within the 200 m far plane as far as it reaches.
        glm::vec3 middle(0.0f);
        for (const auto& w : layout.track) {
            middle += glm::vec3(w.x, w.surfaceY, w.z);
        }
        middle /= static_cast<float>(layout.track.size());
        const glm::vec3 back = glm::normalize(glm::vec3(layout.start.x - middle.x, 0.0f, layout.start.z - middle.z));
        view->eye = layout.start + back * 30.0f + glm::vec3(0.0f, 40.0f, 0.0f);
        view->target = middle;
    } else if (name == "sun") {
        // From the start, up towards the sun over the mountains ahead: the light shines along
        // (0, -0.8, 0.3), so the sun stands high in the -z direction.
        view->eye = layout.start + glm::vec3(0.0f, 2.0f, 0.0f);
        view->target = view->eye + glm::vec3(0.0f, 1.25f, -1.0f);
    } else {
        return false;
    }
    return true;
}

// Where the overlay goes, as the render settings decide it.
struct OverlaySetting {
    const char* name;
    bool hdr;
    bool bloom;
    bool wireframe;
    bool help = true;
};
constexpr OverlaySetting kOverlaySettings[] = {
    {"bloom", true, true, false},
    {"hdr", true, false, false},
    {"plain", false, true, false},
    {"wireframe", false, true, true},
    {"picture", true, true, false, false},
};

struct Capture {
    std::string file;  // empty: no capture, the game runs on
    OverlaySetting setting = kOverlaySettings[0];
};

// Game seconds per captured run's frame: six whole game steps.
constexpr double kCaptureFrameTime = 0.1;
// The clock stands half a game step past each frame's time, so that the microseconds the
// loop takes to read it never change how many steps a frame runs.
constexpr double kCaptureClockOffset = 1.0 / 120.0;
constexpr int kCaptureFrame = 30;

// --settings: the settings card is opened over the pause card.
bool settingsShown = false;

// Writes the back buffer (the finished frame, before it is shown) as a binary PPM.
bool writeBackBuffer(const std::string& file) {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(quarn::window, &width, &height);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    // GL's rows run bottom-up, the image's top-down.
    for (int row = height - 1; row >= 0; --row) {
        std::fwrite(pixels.data() + static_cast<size_t>(row) * width * 3, 1, static_cast<size_t>(width) * 3, out);
    }
    return std::fclose(out) == 0;
}

// The way along the track at `along` metres from the start, horizontal.
glm::vec3 wayAt(const LevelLayout& layout, float along) {
    const glm::vec3 a = trackPoint(layout, along - 2.0f, 0.0f);
    const glm::vec3 b = trackPoint(layout, along + 2.0f, 0.0f);
    return glm::normalize(glm::vec3(b.x - a.x, 0.0f, b.z - a.z));
}

// The hero's centre at spot, facing way, drawn there at once, with the chase camera behind it.
void placeHeroAt(quarn::scene::Scene& scene, const glm::vec3& spot, const glm::vec3& way) {
    quarn::scene::Plome* hero = scene.player;
    hero->controller->setPosition(quarn::physics::ExtendedVec3(spot.x, spot.y, spot.z));
    hero->setPosition(spot.x, spot.y, spot.z);
    const glm::vec3 facing = hero->direction;
    const float angle = std::atan2(facing.z * way.x - facing.x * way.z, facing.x * way.x + facing.z * way.z);
    hero->modelMatrix = quarn::rotate(hero->modelMatrix, angle, glm::vec3(0.0f, 0.0f, 1.0f));
    hero->direction = way;
    hero->update(0.0f);
    scene.camera->follow(hero);
    scene.camera->follow(hero);
    scene.snapshotPoses();
}

// The hero on the track `along` metres from the start (on straight past its end), facing the way.
void placeHero(quarn::scene::Scene& scene, float along) {
    const LevelLayout& layout = quarn::levelgen::levelLayout(scene.trackNumber);
    const size_t last = layout.track.size() - 1;
    const size_t i = std::min(last, static_cast<size_t>(std::max(along, 0.0f)));
    const glm::vec3 way = wayAt(layout, static_cast<float>(i));
    placeHeroAt(scene,
                trackPoint(layout, static_cast<float>(i), kHeroCentre) +
                    way * std::max(0.0f, along - static_cast<float>(last)),
                way);
}

// The keyboard as it is, with SPACE held while `jumping` (the jump view's jump).
class JumpInput : public quarn::GlfwInput {
public:
    bool keyDown(GLFWwindow* window, int key) override {
        return (jumping && key == GLFW_KEY_SPACE) || GlfwInput::keyDown(window, key);
    }
    bool jumping = false;
};

// Frames of 0.1 s before the capture that SPACE is held: a jump rises for 0.5 s, so the
// captured frame shows the hero near its top, the camera still on its way up.
constexpr int kJumpFrames = 6;

// Pins the camera (and the banner) after every presented frame, so each frame is drawn
// from the viewpoint whatever the update did; when capturing, also the clock.
// Frames a capture runs before a lost run or a pause is held: the chase camera starts
// inside the hero and takes about a second (ten frames of 0.1 s) to swing behind it.
constexpr int kCaptureSettleFrames = 20;

// The staged win of --won: each gate's difference to the best's split, steps, in turn.
constexpr int32_t kStagedAhead = -30;   // half a second ahead
constexpr int32_t kStagedBehind = 48;   // 0.8 s behind, at the third gate
constexpr uint32_t kStagedGain = 42;    // the finish, 0.7 s under the best

void stageRecordWin(quarn::scene::Scene& scene) {
    const quarn::trial::BestTime& record = scene.run.bestTime();
    const std::vector<uint32_t> best = record.bestSplits();
    if (!record.hasBest() || best.empty() || record.bestSteps() <= kStagedGain) {
        std::fprintf(stderr, "fixed_view: --won needs a best time with splits on record\n");
        return;
    }
    const uint32_t finish = record.bestSteps() - kStagedGain;
    scene.startNewRun();
    std::vector<uint32_t> at;
    for (size_t gate = 0; gate < best.size(); ++gate) {
        const int32_t difference = gate == 2 ? kStagedBehind : kStagedAhead;
        at.push_back(static_cast<uint32_t>(static_cast<int32_t>(best[gate]) + difference));
    }
    scene.run.stageRecordWin(finish, at);
    // The winner stands on the crate's green square, facing on along the track.
    const LevelLayout& layout = quarn::levelgen::levelLayout(scene.trackNumber);
    const glm::vec3 crate = scene.objects[quarn::scene::kFinishIndex]->getPosition();
    placeHeroAt(scene, crate + glm::vec3(0.0f, quarn::scene::kCrateHalfExtent + kHeroCentre, 0.0f),
                wayAt(layout, layout.trackLength));
}

class ViewPinner : public quarn::FrameProfiler {
public:
    ViewPinner(const Viewpoint& view, bool lost, bool won, bool paused, std::string note, Capture capture,
               JumpInput* jumpInput)
        : view(view), lost(lost), won(won), paused(paused), note(std::move(note)), capture(capture),
          jumpInput(jumpInput) {}

    void beginPass(quarn::FramePass pass) override {
        if (capture.file.empty()) {
            return;
        }
        if (frame == 0 && pass == quarn::FramePass::Update) {
            quarn::renderSettings.showHelp = capture.setting.help;
            quarn::renderSettings.showFrameTime = false;
            quarn::renderSettings.hdr = capture.setting.hdr;
            quarn::renderSettings.bloom = capture.setting.bloom;
            quarn::renderSettings.wireframe = capture.setting.wireframe;
        }
        if (frame == kCaptureFrame && pass == quarn::FramePass::Present && !writeBackBuffer(capture.file)) {
            std::fprintf(stderr, "fixed_view: could not write %s\n", capture.file.c_str());
        }
    }
    void endPass(quarn::FramePass) override {}

    bool framePresented() override {
        if (!capture.file.empty()) {
            ++frame;
            glfwSetTime(kCaptureFrameTime * frame + kCaptureClockOffset);
        }
        quarn::scene::Scene* scene = quarn::app::scene.get();
        if (scene == nullptr) {
            return true;
        }
        // What a test waits for instead of a guessed time: each frame on the screen, numbered,
        // with the game steps run so far (the chase camera swings behind the hero in game time).
        std::printf("fixed_view: frame %d presented, %u steps run\n", ++presented, scene->ghost.recording.stepsRun());
        std::fflush(stdout);
        if (!capture.file.empty()) {
            // The sky's clock runs on the game's frame times, the first of which is not pinned.
            scene->skyTime = static_cast<float>(kCaptureFrameTime * frame + kCaptureClockOffset);
        }
        // A capture lets the chase camera settle behind the hero first.
        const bool settled = capture.file.empty() || frame >= kCaptureSettleFrames;
        if (lost && settled) {
            scene->run.stageLoss(note);
        }
        if (won && settled && !staged) {
            stageRecordWin(*scene);
            staged = true;
        }
        if (paused && settled && !scene->run.paused()) {
            scene->run.pressPause();
        }
        if (settingsShown && paused && scene->run.paused() && !quarn::settingsCard.isOpen()) {
            quarn::openSettingsCard();
            for (int i = 0; i < 4; ++i) {
                quarn::settingsCard.pressDown();
            }
        }
        if (view.placeHero && !heroPlaced) {
            placeHero(*scene, view.along);
            heroPlaced = true;
        }
        if (view.jump && jumpInput != nullptr) {
            // Without a capture: a jump every three seconds.
            const int at = capture.file.empty() ? jumpClock++ % 30 : frame;
            jumpInput->jumping = capture.file.empty() ? at < kJumpFrames : at >= kCaptureFrame - kJumpFrames;
        }
        if (!view.chase && scene->camera != nullptr) {
            scene->camera->followMode = false;
            scene->camera->eye = view.eye;
            scene->camera->direction = glm::normalize(view.target - view.eye);
        }
        return capture.file.empty() || frame <= kCaptureFrame;
    }

private:
    Viewpoint view;
    bool lost = false;
    bool won = false;
    bool staged = false;  // --won's win is staged once
    bool paused = false;
    std::string note;
    Capture capture;
    JumpInput* jumpInput = nullptr;
    int frame = 0;
    int presented = 0;  // frames presented, capture or not
    bool heroPlaced = false;
    int jumpClock = 0;  // frames, for the jumps without a capture
};

}  // namespace

int main(int argc, char** argv) {
    // The track the game is asked for, so that the viewpoint follows its layout; the game
    // itself reads (and checks) the option.
    int track = 1;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--track") == 0 && i + 1 < argc) {
            track = std::atoi(argv[i + 1]);
        } else if (std::strncmp(argv[i], "--track=", 8) == 0) {
            track = std::atoi(argv[i] + 8);
        }
    }
    Viewpoint view;
    if (argc < 2 || !viewpointFor(argv[1], track, &view)) {
        std::fprintf(stderr, "usage: fixed_view <start|lake|rocks|crate|sun|overview|turn0..turn3|ring|arch|jump> "
                             "[--lost [--note TEXT] | --won | --paused | --settings] "
                             "[--capture FILE --overlay bloom|hdr|plain|wireframe|picture] [--track N] [width height]\n");
        return 1;
    }
    bool lost = false;
    bool won = false;
    bool paused = false;
    std::string note;
    Capture capture;
    std::vector<const char*> gameArguments = {argv[0]};
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lost") == 0) {
            lost = true;
        } else if (std::strcmp(argv[i], "--won") == 0) {
            won = true;
        } else if (std::strcmp(argv[i], "--paused") == 0) {
            paused = true;
        } else if (std::strcmp(argv[i], "--settings") == 0) {
            paused = true;
            settingsShown = true;
        } else if (std::strcmp(argv[i], "--note") == 0 && i + 1 < argc) {
            note = argv[++i];
        } else if (std::strcmp(argv[i], "--capture") == 0 && i + 1 < argc) {
            capture.file = argv[++i];
        } else if (std::strcmp(argv[i], "--overlay") == 0 && i + 1 < argc) {
            const std::string name = argv[++i];
            const auto found = std::find_if(std::begin(kOverlaySettings), std::end(kOverlaySettings),
                                            [&](const OverlaySetting& s) { return name == s.name; });
            if (found == std::end(kOverlaySettings)) {
                std::fprintf(stderr, "fixed_view: no overlay setting %s\n", name.c_str());
                return 1;
            }
            capture.setting = *found;
        } else {
            gameArguments.push_back(argv[i]);
        }
    }
    // A view is the whole picture unless a level is asked for: auto's scale would follow the
    // machine's speed, and a capture must come out the same on any machine.
    const bool qualityGiven = std::any_of(gameArguments.begin(), gameArguments.end(), [](const char* argument) {
        return std::strncmp(argument, "--quality", 9) == 0;
    });
    if (!qualityGiven) {
        gameArguments.push_back("--quality");
        gameArguments.push_back("high");
    }
    JumpInput jumpInput;
    if (view.jump) {
        quarn::setInputSource(&jumpInput);
    }
    ViewPinner pinner(view, lost, won, paused, note, capture, &jumpInput);
    quarn::setFrameProfiler(&pinner);
    return quarn::runGame(static_cast<int>(gameArguments.size()), gameArguments.data());
}
