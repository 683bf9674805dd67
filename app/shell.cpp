#include "app/shell.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <vector>

#include "gfx/image_file.h"
#include "scene/scene.h"

namespace quarn {

GLFWwindow* window = nullptr;

std::unique_ptr<Shader> depthShader;
std::unique_ptr<Shader> mainShader;
std::unique_ptr<Shader> debugDepthShader;
std::unique_ptr<Shader> textShader;
std::unique_ptr<Shader> lightSourceShader;
std::unique_ptr<Shader> blurShader;
std::unique_ptr<Shader> alternativeBlurShader;
std::unique_ptr<Shader> postProcessingShader;

namespace app {
std::unique_ptr<scene::Scene> scene;
}

float deltaTime = 0.0f;

std::string statusMessage;
float statusMessageTime = 0.0f;

void setStatusMessage(const std::string& text) {
    statusMessage = text;
}

void printLine(const std::string& text) {
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

namespace {

// A desktop shows an icon from a 16-pixel task-bar entry up to a 256-pixel switcher; a file
// larger than this is not an icon, and would make the window's icon property huge.
constexpr int kSmallestIconSize = 16;   // pixels a side
constexpr int kLargestIconSize = 1024;  // pixels a side

}  // namespace

void setWindowClassHints() {
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kWindowClass);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kWindowClass);
}

void setWindowIcon() {
    const DecodedImage image = readImageFile(kWindowIconFile);
    std::string problem;
    if (!image.loaded) {
        problem = image.problem.empty() ? "not an image it can read" : image.problem;
    } else if (image.levels.front().width > kLargestIconSize || image.levels.front().height > kLargestIconSize) {
        problem = std::to_string(image.levels.front().width) + " x " + std::to_string(image.levels.front().height) +
                  " pixels, larger than " + std::to_string(kLargestIconSize) + " a side";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "Icon: could not load %s (%s); the window has no icon\n", kWindowIconFile, problem.c_str());
        std::fflush(stderr);
        return;
    }
    // GLFW copies the pixels (8-bit RGBA, rows top first, as the image holds them).
    std::vector<GLFWimage> sizes;
    for (const ImageLevel& level : image.levels) {
        if (!sizes.empty() && (level.width < kSmallestIconSize || level.height < kSmallestIconSize)) {
            break;
        }
        sizes.push_back({level.width, level.height, const_cast<unsigned char*>(level.pixels.data())});
    }
    glfwSetWindowIcon(window, static_cast<int>(sizes.size()), sizes.data());
}

}  // namespace quarn
