// The process-wide window size and render/overlay switches. Filled by the command
// line at start, flipped by the function keys, read by the loop and the overlay; the
// passes, the textures and the text get what they need of them from the loop as values.
#pragma once

#include <cstdint>

#include "app/auto_scale.h"
#include "app/quality.h"

namespace quarn {

struct RenderSettings {
    uint32_t windowWidth = 800;   // pixels: the start-up size, then the framebuffer's
    uint32_t windowHeight = 600;  // pixels, with the window-sized targets
    bool fullscreen = false;
    bool showHelp = false;
    bool showFrameTime = true;
    bool wireframe = false;
    bool bilinearSampling = true;
    uint32_t mipmapMode = 2;  // 0 off, 1 nearest mip level, 2 blend of two levels
    bool frustumCulling = true;
    bool hdr = true;
    bool bloom = true;
    Quality quality = Quality::High;  // the command line, the settings file, the renderer or the key
    // At auto, the 3-D passes' scale now, window sizes: set by the frame loop's controller.
    float autoScale = AutoScale::kSteps[AutoScale::kStartStep];
};

extern RenderSettings renderSettings;

}  // namespace quarn
