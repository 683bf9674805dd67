#include "app/shell.h"

#include <cstdio>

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

}  // namespace quarn
