// The real game, held at one of a few named viewpoints of the generated level, for the
// screenshots in docs/ and the picture checks of the end-to-end tests. The keys work as in
// the game (F1 to F11, ESC); only the camera is pinned, and "--lost" keeps the end-of-run
// banner up.
//
// Usage, from the asset folder on an X display:
//   fixed_view <start|lake|rocks|crate|sun> [--lost] [width height]
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_profiler.h"
#include "app/shell.h"
#include "app/startup.h"
#include "scene/scene.h"
#include "tools/level_layout.h"

namespace {

using quarn::levelgen::LevelLayout;

struct Viewpoint {
    bool chase = true;  // the game's own chase camera
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
};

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

bool viewpointFor(const std::string& name, Viewpoint* view) {
    const LevelLayout& layout = quarn::levelgen::levelLayout();
    if (name == "start") {
        view->chase = true;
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

// Pins the camera (and the banner) after every presented frame, so each frame is drawn
// from the viewpoint whatever the update did.
class ViewPinner : public quarn::FrameProfiler {
public:
    ViewPinner(const Viewpoint& view, bool lost) : view(view), lost(lost) {}

    void beginPass(quarn::FramePass) override {}
    void endPass(quarn::FramePass) override {}

    bool framePresented() override {
        quarn::scene::Scene* scene = quarn::app::scene.get();
        if (scene == nullptr) {
            return true;
        }
        if (lost) {
            scene->gameOver = true;
        }
        if (!view.chase && scene->camera != nullptr) {
            scene->camera->followMode = false;
            scene->camera->eye = view.eye;
            scene->camera->direction = glm::normalize(view.target - view.eye);
        }
        return true;
    }

private:
    Viewpoint view;
    bool lost = false;
};

}  // namespace

int main(int argc, char** argv) {
    Viewpoint view;
    if (argc < 2 || !viewpointFor(argv[1], &view)) {
        std::fprintf(stderr, "usage: fixed_view <start|lake|rocks|crate|sun> [--lost] [width height]\n");
        return 1;
    }
    bool lost = false;
    std::vector<const char*> gameArguments = {argv[0]};
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lost") == 0) {
            lost = true;
        } else {
            gameArguments.push_back(argv[i]);
        }
    }
    ViewPinner pinner(view, lost);
    quarn::setFrameProfiler(&pinner);
    return quarn::runGame(static_cast<int>(gameArguments.size()), gameArguments.data());
}
