// A real OpenGL 4.3 core context for tests: a hidden GLFW window (Mesa llvmpipe under
// Xvfb is fine). Any KHR_debug error raised while a GlTest runs fails that test.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::test {

// Opens the shared hidden window once per process (width x height on first use) and
// makes its context current. Returns null when no context can be made.
GLFWwindow* sharedGlWindow(int width = 800, int height = 600);

// Errors reported by the debug callback since the last call; clears the list.
std::vector<std::string> takeGlErrors();

// Base fixture: skips nothing, fails the test when the context cannot be made or a GL
// error was reported during the test. Working directory: the generated asset folder
// when QUARN_ASSET_DIR is set in the environment.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GLFWwindow* window = nullptr;
};

}  // namespace quarn::test
