// The shell's process-wide state: the window, the eight shader slots, the scene slot,
// the frame time and the on-screen status message. Owned here, read by the shell Parts.
#pragma once

#include <memory>
#include <string>

#include "gfx/shader.h"

struct GLFWwindow;

namespace quarn {

namespace scene {
class Scene;
}

extern GLFWwindow* window;

extern std::unique_ptr<Shader> depthShader;
extern std::unique_ptr<Shader> mainShader;
extern std::unique_ptr<Shader> debugDepthShader;
extern std::unique_ptr<Shader> textShader;
extern std::unique_ptr<Shader> lightSourceShader;
extern std::unique_ptr<Shader> blurShader;
extern std::unique_ptr<Shader> alternativeBlurShader;
extern std::unique_ptr<Shader> postProcessingShader;

// The one level. The slot lives in namespace app because quarn::scene names the
// scene types: write app::scene.
namespace app {
extern std::unique_ptr<scene::Scene> scene;
}

extern float deltaTime;  // seconds, the last frame's duration

extern std::string statusMessage;
extern float statusMessageTime;  // seconds the message stays on screen

void setStatusMessage(const std::string& text);

// Prints one progress line to standard output and flushes it.
void printLine(const std::string& text);

// The name a desktop knows the window by, its X11 class and instance: a dock or task bar
// matches it with the desktop entry's StartupWMClass. The window's titles say nothing to it.
constexpr const char* kWindowClass = "quarn";
// The game's icon, as the generator paints it, in the data folder the game runs in.
constexpr const char* kWindowIconFile = "Icon/quarn.png";

// Asks GLFW to give the next windows it makes the class and instance kWindowClass.
void setWindowClassHints();

// Gives the window the icon in kWindowIconFile, at its own size and each half of it down to
// 16 pixels, for whichever size the desktop shows. Reads the file with the image library, so
// it runs while no one else uses that library. A file that is missing or cannot be used is
// one line on standard error, and the window stays without an icon.
void setWindowIcon();

}  // namespace quarn
