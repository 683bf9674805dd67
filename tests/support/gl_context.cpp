/*
 * Makes one hidden OpenGL 4.3 core window per process, retrying GLFW start-up, and gathers
 * debug-output errors into a list. GlTest empties that list at set-up and turns whatever is in it
 * at tear-down into test failures.
 */
#include "tests/support/gl_context.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quarn::test {

namespace {

// Filled by debugCallback and emptied by takeGlErrors; shared by every test in the process.
std::vector<std::string> pendingErrors;

void GLAPIENTRY debugCallback(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message,
                              const void*) {
    // Only messages of type error are kept; warnings, performance notes and other types are
    // dropped.
    if (type != GL_DEBUG_TYPE_ERROR) {
        return;
    }
    std::ostringstream text;
    text << "GL error " << id << " (severity 0x" << std::hex << severity << "): " << message;
    pendingErrors.push_back(text.str());
}

}  // namespace

GLFWwindow* sharedGlWindow(int width, int height) {
    static GLFWwindow* window = nullptr;
    static bool tried = false;
    // Later calls reuse the first outcome. A failed start-up is not tried again, and an existing
    // window is only made current again.
    if (tried) {
        if (window != nullptr) {
            glfwMakeContextCurrent(window);
        }
        return window;
    }
    tried = true;
    glfwSetErrorCallback([](int code, const char* description) {
        std::fprintf(stderr, "GLFW error 0x%x: %s\n", code, description);
    });
    // Many test processes share one X server; when it is busy a connection or a context
    // can fail once, so a few attempts are made before the test is failed.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts && window == nullptr; ++attempt) {
        if (attempt > 0) {
            // A failed attempt is torn down, then the loop waits 200 ms before starting GLFW
            // afresh.
            glfwTerminate();
            usleep(200 * 1000);
        }
        if (glfwInit() == GLFW_FALSE) {
            continue;
        }
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(width, height, "quarn test", nullptr, nullptr);
    }
    if (window == nullptr) {
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        window = nullptr;
        return nullptr;
    }
    glGetError();  // GLEW's own probing may leave an error behind
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output makes the callback run inside the GL call that raised the error, on the
    // same thread.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(debugCallback, nullptr);
    if (const char* assets = std::getenv("QUARN_ASSET_DIR")) {
        if (chdir(assets) != 0) {
            return window;
        }
    }
    return window;
}

std::vector<std::string> takeGlErrors() {
    std::vector<std::string> errors;
    errors.swap(pendingErrors);
    return errors;
}

void GlTest::SetUp() {
    window = sharedGlWindow();
    ASSERT_NE(window, nullptr) << "no OpenGL 4.3 core context (is a display set? run under xvfb-run -a)";
    // Errors raised before this test began are discarded so they cannot fail it.
    takeGlErrors();
}

void GlTest::TearDown() {
    for (const std::string& error : takeGlErrors()) {
        ADD_FAILURE() << error;
    }
}

}  // namespace quarn::test
